// The saturation-line correlation: ln(p/pc) of heavy water as a Chebyshev series in a transformed
// reduced temperature, with its temperature derivative.
#include "common/constants.h"
#include "estimates/estimates.h"
#include "numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace hwprops {
namespace {

// Critical temperature (K) and critical pressure (Pa) of the correlation.
constexpr double kTc = 643.89;
constexpr double kPc = 21660000.0;
// Mapping of the reduced temperature onto the Chebyshev interval.
constexpr double kShift = 0.95;
constexpr double kExponent = 0.4;
constexpr double kDerivativeExponent = 0.6;
constexpr double kCentre = 1.45220717;
constexpr double kScale = -0.84878953;

// Series coefficients a(1)..a(12), stored at index k - 1; a(k) multiplies the Chebyshev
// polynomial of degree k - 1.
inline constexpr std::array<double, 12> kSeries{
    -4.0596821,     5.1322555,      -1.1842407,    0.11779592,
    -0.005157642,   -0.0014689537,  0.00053622818, 0.00012455399,
    -0.000049154288, 0.000046302565, 0.000015301334, -0.00002095453,
};

}  // namespace

SaturationLine saturation_line(double t) noexcept {
  const Numbers& k = kNumbers;
  const double Tr = (t + k.TZERO) / kTc;
  // The power below needs 1/Tr > 0.95 (t below about 404.63 deg C) and Tr > 0; elsewhere both
  // results are quiet NaN rather than a floating-point error.
  if (!(std::isfinite(Tr) && Tr > k.ZERO)) {
    return {kNaN, kNaN};
  }
  const double base = k.ONE / Tr - kShift;
  if (!(base > k.ZERO)) {
    return {kNaN, kNaN};
  }
  const double x = std::pow(base, kExponent);
  const double z = (k.TWO * x - kCentre) / kScale;

  std::array<double, 12> cheb{};
  cheb[0] = k.ONE;
  cheb[1] = z;
  for (std::size_t n = 2; n < cheb.size(); ++n) {
    cheb[n] = k.TWO * z * cheb[n - 1] - cheb[n - 2];
  }
  // The series is evaluated at every temperature: the limit values 0.006113 (at or below
  // 0.01 deg C) and 22090000 Pa (at or above 374.15 deg C) are not substituted, since the test
  // that would select them asks for both conditions at once and so never holds.
  double S = k.ZERO;
  for (std::size_t n = 0; n < kSeries.size(); ++n) {
    S = S + kSeries[n] * cheb[n];
  }
  const double r = std::exp(S);
  const double psat = r * kPc;

  const double y = std::pow(base, kDerivativeExponent);
  const double dz = -(k.TWO * kExponent / (y * Tr * Tr * kScale));
  std::array<double, 12> dcheb{};
  dcheb[0] = k.ZERO;
  dcheb[1] = dz;
  for (std::size_t n = 2; n < dcheb.size(); ++n) {
    dcheb[n] = k.TWO * (cheb[n - 1] * dz + z * dcheb[n - 1]) - dcheb[n - 2];
  }
  double dS = k.ZERO;
  for (std::size_t n = 0; n < kSeries.size(); ++n) {
    dS = dS + kSeries[n] * dcheb[n];
  }
  const double dpsat = r * dS * kPc / kTc;
  return {psat, dpsat};
}

}  // namespace hwprops
