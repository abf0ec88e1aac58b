// The two-phase test of the given values, shared by the checked solve and the API.
#include "check/two_phase.h"

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>
#include <limits>

#include "numbers.h"
#include "phase/saturation_curve.h"

namespace hwprops {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SaturatedStates no_states() noexcept {
  SaturatedStates s{};
  s.status = SaturationStatus::invalid_input;
  s.t = s.p = s.v_liquid = s.v_vapour = s.h_liquid = s.h_vapour = kNaN;
  s.s_liquid = s.s_vapour = s.u_liquid = s.u_vapour = s.dpdt = kNaN;
  return s;
}

TwoPhaseMixture none(const SaturatedStates& sat) noexcept { return {false, sat, kNaN}; }

// Quality of x between the two phases' values, or NaN outside [liquid, vapour]. Every quantity
// of the pairs grows from the saturated liquid to the saturated vapour.
double quality_between(double x, double liquid, double vapour) noexcept {
  if (!(x >= liquid && x <= vapour)) return kNaN;
  if (vapour == liquid) return kNumbers.ZERO;
  return (x - liquid) / (vapour - liquid);
}

double triple_point_pressure() {
  static const double p = saturation_at_temperature(kTriplePointTemperature).p;
  return p;
}

TwoPhaseMixture at_pressure(const PairDescriptor& pair, double VI1, double VI2) {
  const double P = given_pressure(pair, VI1, VI2);
  if (!(P > triple_point_pressure() && P < equation_critical_point().p)) return none(no_states());
  const SaturatedStates sat = saturation_at_pressure(P);
  if (sat.status != SaturationStatus::ok) return none(sat);
  const Given q = placing_quantity(pair);
  const double x = quality_between(placing_value(pair, VI1, VI2), saturated_value(q, sat, true),
                                   saturated_value(q, sat, false));
  return {!std::isnan(x), sat, x};
}

// The energy or enthalpy of one phase at (t, v) from its free energy.
double phase_value(Given q, double t, double v, const FreeEnergy& z) noexcept {
  const double u = z.Z - (t + kNumbers.TZERO) * z.Z1;
  return q == Given::enthalpy ? u - v * z.Z2 : u;
}

// The mixture of volume v at t on the fitted curve: its energy or enthalpy, NaN where v is not
// between the fitted saturated volumes.
double fitted_mixture_value(Given q, double t, double v) noexcept {
  const SaturationCurve& curve = SaturationCurve::instance();
  const double vl = curve.liquid_volume(t);
  const double vv = curve.vapour_volume(t);
  if (!(v > vl && v < vv)) return kNaN;
  const double xl = phase_value(q, t, vl, free_energy(t, vl));
  const double xv = phase_value(q, t, vv, free_energy(t, vv));
  return xl + (v - vl) / (vv - vl) * (xv - xl);
}

double exact_mixture_value(Given q, const SaturatedStates& sat, double v) noexcept {
  const double xl = saturated_value(q, sat, true);
  const double xv = saturated_value(q, sat, false);
  return xl + (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid) * (xv - xl);
}

// The temperature at which the fitted dome's edge reaches v: the liquid side for volumes below
// the critical one, the vapour side above. Bisection on the fitted volume, which is monotonic in
// t on either side (the liquid's minimum near 11 deg C lies below every volume it is asked for:
// v is inside the dome at the triple point).
double fitted_edge(double v) noexcept {
  const SaturationCurve& curve = SaturationCurve::instance();
  double lo = curve.t_min();
  double hi = curve.t_max();
  for (int i = 0; i < 48; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (v > curve.liquid_volume(mid) && v < curve.vapour_volume(mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The pairs that fix the volume. At a fixed volume inside the dome the mixture's energy and
// enthalpy rise with the temperature, from the triple point to the edge of the dome; the given
// value is a mixture's when it lies between the two. The fitted curve brackets the temperature
// and decides; Newton on the equation's own saturated states then settles it.
TwoPhaseMixture at_volume(const PairDescriptor& pair, double VI1, double v) {
  const Given q = placing_quantity(pair);
  const double x = placing_value(pair, VI1, v);
  const SaturationCurve& curve = SaturationCurve::instance();
  if (!std::isfinite(v) || !std::isfinite(x)) return none(no_states());
  double lo = curve.t_min();
  const double m_lo = fitted_mixture_value(q, lo, v);
  if (!(m_lo <= x)) return none(no_states());
  double hi = fitted_edge(v);
  const double m_hi = fitted_mixture_value(q, hi, v);
  if (!(m_hi >= x)) return none(no_states());
  // Regula falsi with the Illinois weighting on the fitted mixture: it settles within the fit's
  // accuracy in a handful of steps.
  double f_lo = m_lo - x, f_hi = m_hi - x;
  double t = lo;
  for (int i = 0; i < 40 && hi - lo > 1e-9; ++i) {
    t = f_hi != f_lo ? lo - f_lo * (hi - lo) / (f_hi - f_lo) : 0.5 * (lo + hi);
    if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
    const double f = fitted_mixture_value(q, t, v) - x;
    if (std::isnan(f)) {
      hi = t;
      f_hi = m_hi - x;
      continue;
    }
    if (f == 0.0) break;
    if (f < 0.0) {
      lo = t;
      f_hi *= 0.5;
      f_lo = f;
    } else {
      hi = t;
      f_lo *= 0.5;
      f_hi = f;
    }
  }
  // Newton on the exact mixture value; the slope is the fitted mixture's, a chord that the
  // equation's own values differ from by the fit's accuracy only.
  const double h = t + 1e-4 < hi ? 1e-4 : -1e-4;
  const double slope = (fitted_mixture_value(q, t + h, v) - fitted_mixture_value(q, t, v)) / h;
  SaturatedStates sat = saturation_from_curve(t);
  if (sat.status != SaturationStatus::ok || !(slope > 0.0)) return none(sat);
  for (int i = 0; i < 8; ++i) {
    const double dt = -(exact_mixture_value(q, sat, v) - x) / slope;
    if (!std::isfinite(dt)) return none(sat);
    t += dt;
    sat = saturation_from_curve(t);
    if (sat.status != SaturationStatus::ok) return none(sat);
    if (std::fabs(dt) <= 1e-13 * (t + kNumbers.TZERO)) break;
  }
  const double quality = quality_between(v, sat.v_liquid, sat.v_vapour);
  return {!std::isnan(quality), sat, quality};
}

}  // namespace

double saturated_value(Given q, const SaturatedStates& sat, bool liquid) noexcept {
  switch (q) {
    case Given::energy: return liquid ? sat.u_liquid : sat.u_vapour;
    case Given::enthalpy: return liquid ? sat.h_liquid : sat.h_vapour;
    case Given::entropy: return liquid ? sat.s_liquid : sat.s_vapour;
    case Given::volume: return liquid ? sat.v_liquid : sat.v_vapour;
    case Given::pressure:
    case Given::temperature: break;
  }
  return kNaN;
}

TwoPhaseMixture two_phase_mixture(const PairDescriptor& pair, double VI1, double VI2) {
  if (pair.first == Given::temperature || pair.second == Given::temperature) {
    return none(no_states());
  }
  if (has_pressure(pair)) return at_pressure(pair, VI1, VI2);
  return at_volume(pair, VI1, VI2);
}

bool given_values_two_phase(const PairDescriptor& pair, double VI1, double VI2) {
  const TwoPhaseMixture m = two_phase_mixture(pair, VI1, VI2);
  return m.found && m.quality > kNumbers.ZERO && m.quality < kNumbers.ONE;
}

}  // namespace hwprops
