// Starting-estimate selection: a starting specific volume for the Newton iteration when the user's
// estimates cannot start it, from the phase selector, the saturation line and the region
// correlations.
#include "estimates/estimates.h"
#include "numbers.h"

#include <cmath>
#include <cstdint>

namespace hwprops {
namespace {

// Reduced temperature Tr = T / 643.89 K decides the region.
constexpr double kTc = 643.89;
// Edges of the near-critical band, single-precision constants compared in their widened form.
constexpr double kTr1 = double(0.96269f);
static_assert(kTr1 == 0.962689995765686);
constexpr double kTr2 = double(1.001f);
static_assert(kTr2 == 1.0010000467300415);
// Coefficients of the line value beta(Tr).
constexpr double kLine0 = 15.74373327;
constexpr double kLine1 = -34.17061978;
constexpr double kLine2 = 19.31380707;
// Fixed near-critical volume, m3/kg.
constexpr double kFixedVolume = double(0.7336218f);
static_assert(kFixedVolume == 0.7336217761039734);
// The near-critical vapour formula applies above this pressure (Pa) and below this temperature
// (deg C).
constexpr double kNearCriticalPressure = 20000000.0;
constexpr double kNearCriticalTemperature = double(370.74f);
static_assert(kNearCriticalTemperature == 370.739990234375);
constexpr double kReferencePressure = 21370000.0;  // Pa
constexpr double kReferenceVolume = 0.0046515;     // m3/kg

constexpr std::int32_t kLiquid = 100;
constexpr std::int32_t kVapour = 200;

bool usable(double v) noexcept { return std::isfinite(v) && v > kNumbers.ZERO; }

// The vapour choice at (P, t). Should the vapour correlation or the near-critical formula give no
// usable volume (a finite positive one), the fixed near-critical volume takes its place: the
// iteration never starts from NaN or from a volume at which the free energy is undefined. The
// formula's cube underflows to 0 above about 1e110 Pa.
double vapour_choice(double p, double t) noexcept {
  if (p > kNearCriticalPressure && t < kNearCriticalTemperature) {
    const double v = kReferenceVolume * std::pow(kReferencePressure / p, 3.0);
    return usable(v) ? v : kFixedVolume;
  }
  const double v = vapour_volume(p, t);
  return usable(v) ? v : kFixedVolume;
}

// The liquid correlation at (P, t). Outside its domain (Z <= 0 above about 431 deg C, or any
// result that is not a finite positive volume) the vapour choice stands in for it.
double liquid_choice(double p, double t, double tcw) noexcept {
  const double v = liquid_volume(p, t, tcw);
  return usable(v) ? v : vapour_choice(p, t);
}

}  // namespace

double starting_volume(double p, double t, std::int32_t L, double tcw) noexcept {
  const Numbers& k = kNumbers;
  // A pressure that is zero, negative or not finite leaves both correlations undefined; it comes
  // with the pairs that give no pressure (the stale or zero PGIVEN). The fixed near-critical
  // volume is a defined start for it, and for a temperature estimate that is not finite.
  if (!(std::isfinite(p) && p > k.ZERO) || !std::isfinite(t)) {
    return kFixedVolume;
  }
  if (L == kLiquid) {
    return liquid_choice(p, t, tcw);
  }
  if (L == kVapour) {
    return vapour_choice(p, t);
  }

  const double Tr = (t + k.TZERO) / kTc;
  double psat = k.ZERO;
  if (Tr <= k.ONE) {
    psat = saturation_line(t).psat;
  }
  double beta = k.ZERO;
  if (Tr > kTr1) {
    beta = kLine0 + kLine1 * Tr + kLine2 * std::pow(Tr, 2.0);
  }

  if (Tr < kTr1) {
    return (p > psat) ? liquid_choice(p, t, tcw) : vapour_choice(p, t);
  }
  // The line value beta is a pressure reduced by a critical pressure (about 0.75 to 0.89 in this
  // band), and the pressure in Pa is compared with it as a bare number, so every pressure above
  // beta Pa counts as above the line. This is kept as the routine is built: the evaluation counts
  // that the programs print depend on the starting point.
  if (Tr > kTr1 && p > beta) {
    if (Tr > kTr2) {
      // Supercritical: the vapour correlation at the pressure beta Pa, where it behaves as an
      // ideal gas, scaled by beta/P to the given pressure.
      const double v = vapour_volume(beta, t) * beta / p;
      return usable(v) ? v : kFixedVolume;
    }
    if (p > psat) {
      return kFixedVolume;
    }
    return vapour_choice(p, t);
  }
  return vapour_choice(p, t);
}

}  // namespace hwprops
