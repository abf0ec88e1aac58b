// Melting and sublimation curves of heavy-water ice that bound the 2017 equation's range.
// The equations are written in kelvin and MPa with theta = T/T_ref of each branch:
//   melting      p/p_ref = 1 + sum a_i (1 - theta^t_i)
//   sublimation  ln(p/p_ref) = sum a_i (1 - theta^t_i)
// Interfaces take deg C and return Pa.
#include <cmath>
#include <limits>

#include "common/constants.h"
#include "iapws2017.h"

namespace hwprops::iapws2017 {
namespace {


struct Curve {
  double T_min, T_max;  // K
  double T_ref, p_ref;  // K, MPa
  int terms;
  double a[2], t[2];
};

// Ice Ih runs from the triple point down to the Ih-III-liquid point at 254.415 K, with the
// pressure rising as T falls; III, V and VI follow upwards in T, each from the triple point it
// shares with the one before.
constexpr Curve kIh{254.415, 276.969, 276.969, 0.00066159, 2, {-30153.0, 692503.0}, {5.5, 8.2}};
constexpr Curve kIII{254.415, 258.661, 254.415, 222.41, 1, {-0.802871, 0.0}, {33.0, 0.0}};
constexpr Curve kV{258.661, 275.748, 258.661, 352.19, 1, {-1.280388, 0.0}, {7.6, 0.0}};
constexpr Curve kVI{275.748, 315.0, 275.748, 634.53, 1, {-1.276026, 0.0}, {4.0, 0.0}};
// The lower end, 210 K, is where the sublimation equation is taken to hold down to.
constexpr Curve kSublimation{210.0,         276.969, 276.969, 0.00066159, 2, {-13.14226, 32.12969},
                             {-1.73, -1.42}};

// The end temperatures are rounded to 1e-3 K, and a Celsius temperature converted to kelvin may
// land an ulp beside them: a curve holds within this margin of its range.
constexpr double kEndTolerance = 1e-9;  // K

bool covers(const Curve& c, double T) noexcept {
  return T >= c.T_min - kEndTolerance && T <= c.T_max + kEndTolerance;
}

double sum_of(const Curve& c, double T) noexcept {
  const double theta = T / c.T_ref;
  double s = 0.0;
  for (int i = 0; i < c.terms; ++i) {
    s += c.a[i] * (1.0 - std::pow(theta, c.t[i]));
  }
  return s;
}

double melting_K(const Curve& c, double T) noexcept {
  return covers(c, T) ? 1e6 * c.p_ref * (1.0 + sum_of(c, T)) : kNaN;
}

const Curve& curve_of(Ice ice) noexcept {
  switch (ice) {
    case Ice::Ih:
      return kIh;
    case Ice::III:
      return kIII;
    case Ice::V:
      return kV;
    case Ice::VI:
      return kVI;
  }
  return kIh;
}

// The high-pressure melting curve at T (K): the one of III, V, VI whose range holds T; at a
// shared end the warmer phase's, where both give the same pressure.
double high_pressure_melting_K(double T) noexcept {
  if (covers(kVI, T)) return melting_K(kVI, T);
  if (covers(kV, T)) return melting_K(kV, T);
  if (covers(kIII, T)) return melting_K(kIII, T);
  return kNaN;
}

}  // namespace

double melting_pressure(Ice ice, double t) noexcept {
  return std::isfinite(t) ? melting_K(curve_of(ice), t + kKelvinOffset) : kNaN;
}

double melting_pressure(double t) noexcept {
  return std::isfinite(t) ? high_pressure_melting_K(t + kKelvinOffset) : kNaN;
}

double sublimation_pressure(double t) noexcept {
  const double T = t + kKelvinOffset;
  if (!std::isfinite(t) || !covers(kSublimation, T)) {
    return kNaN;
  }
  return 1e6 * kSublimation.p_ref * std::exp(sum_of(kSublimation, T));
}

bool in_solid_region(double t, double p) noexcept {
  if (!std::isfinite(t) || !std::isfinite(p)) {
    return false;
  }
  const double T = t + kKelvinOffset;
  // Decision: below 210 K the sublimation equation is not used, and its form would not
  // extrapolate well towards 0 K; every state there is counted as solid.
  if (T < kSublimation.T_min) {
    return true;
  }
  // Above the high-pressure melting curve (it reaches 1200 MPa at about 315 K; warmer, there is
  // no solid within the range).
  const double p_high = high_pressure_melting_K(T);
  if (std::isfinite(p_high) && p > p_high) {
    return true;
  }
  if (T >= kTriplePointT) {
    return false;
  }
  // Below the triple point: the fluid is vapour below the sublimation curve and liquid above the
  // Ih melting curve (which exists down to 254.415 K; colder, ice Ih or III fill the gap up to
  // the high-pressure curve and beyond).
  const double p_sub = sublimation_pressure(t);
  if (p <= p_sub) {
    return false;
  }
  const double p_ih = melting_K(kIh, T);
  return !(std::isfinite(p_ih) && p >= p_ih);
}

}  // namespace hwprops::iapws2017
