// Vapour-liquid equilibrium of the 1995 equation: the two densities at which the isotherm has
// equal pressure and equal Gibbs energy, by Newton's method from the ancillary equations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "iapws95.h"
#include "phase/saturated_states.h"
#include "phase/reduced_equilibrium.h"

namespace hwprops::iapws95 {
namespace {

// A temperature this close to the triple point (K) counts as the triple point, so that the
// Celsius temperature 0.01 reaches it despite the rounding of 273.16 - 273.15.
constexpr double kTripleTolerance = 1e-9;
// Kelvin below Tc within which the states follow the square-root law from the state solved at
// Tc - kResolvedDome (see saturation_at_temperature).
constexpr double kResolvedDome = 1e-4;

SaturatedStates undefined_states(SaturationStatus status, double t, double p) noexcept {
  return {status, t, p, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}

// The ancillary equations of the supplementary release on saturation properties, theta =
// 1 - T/Tc: ln(p/pc) = (Tc/T) sum a theta^e, rho'/rhoc = 1 + sum b theta^e,
// ln(rho''/rhoc) = sum c theta^e. Only starting values.
using Ancillary = hwprops::detail::AncillaryTerms;
constexpr Ancillary kVapourPressure{
    {-7.85951783, 1.84408259, -11.7866497, 22.6807411, -15.9618719, 1.80122502},
    {1.0, 1.5, 3.0, 3.5, 4.0, 7.5}};
constexpr Ancillary kLiquidDensity{
    {1.99274064, 1.09965342, -0.510839303, -1.75493479, -45.5170352, -6.74694450e5},
    {1.0 / 3.0, 2.0 / 3.0, 5.0 / 3.0, 16.0 / 3.0, 43.0 / 3.0, 110.0 / 3.0}};
constexpr Ancillary kVapourDensity{
    {-2.03150240, -2.68302940, -5.38626492, -17.2991605, -44.7586581, -63.9201063},
    {2.0 / 6.0, 4.0 / 6.0, 8.0 / 6.0, 18.0 / 6.0, 37.0 / 6.0, 71.0 / 6.0}};

double ancillary_pressure(double T) noexcept {
  return kPc * std::exp(kTc / T * hwprops::detail::ancillary_sum(kVapourPressure, 1.0 - T / kTc));
}

SaturatedStates states_at(double t, double dl, double dv, double p = kNaN) noexcept {
  const double vl = 1.0 / (dl * kRhoc);
  const double vv = 1.0 / (dv * kRhoc);
  // The vapour's pressure unless one is given (1 + delta phir_d is 2e-6 at the triple point).
  return hwprops::detail::saturated_states(t, p, vl, vv, free_energy(t, vl), free_energy(t, vv));
}

SaturatedStates critical_states() noexcept {
  const CriticalPoint c = critical_point();
  SaturatedStates s = states_at(c.t, 1.0, 1.0);
  s.p = c.p;
  return s;
}

// The Newton solution at t below Tc from the ancillary densities.
SaturatedStates newton_states(double t) noexcept {
  const double T = t + kTZero;
  const double theta = 1.0 - T / kTc;
  double dl = 1.0 + hwprops::detail::ancillary_sum(kLiquidDensity, theta);
  double dv = std::exp(hwprops::detail::ancillary_sum(kVapourDensity, theta));
  const double start_l = dl;
  const double start_v = dv;
  if (!hwprops::detail::equilibrium_densities(
          [](double tau, double delta) { return residual(tau, delta); }, kTc / T, dl, dv)) {
    return undefined_states(SaturationStatus::no_convergence, t, kNaN);
  }
  // A solution far from the start is not the physical pair.
  if (std::fabs(dl - start_l) > 0.02 * start_l || std::fabs(dv - start_v) > 0.05 * start_v) {
    return undefined_states(SaturationStatus::no_convergence, t, kNaN);
  }
  return states_at(t, dl, dv);
}

}  // namespace

AncillarySaturation ancillary_saturation(double t) noexcept {
  const double T = t + kTZero;
  if (!(T >= kTriplePointT - kTripleTolerance && T <= kTc)) return {kNaN, kNaN, kNaN};
  const double theta = 1.0 - T / kTc;
  return {ancillary_pressure(T), kRhoc * (1.0 + hwprops::detail::ancillary_sum(kLiquidDensity, theta)),
          kRhoc * std::exp(hwprops::detail::ancillary_sum(kVapourDensity, theta))};
}

SaturatedStates saturation_at_temperature(double t) {
  if (!std::isfinite(t)) return undefined_states(SaturationStatus::invalid_input, t, kNaN);
  const double T = t + kTZero;
  if (T < kTriplePointT - kTripleTolerance) {
    return undefined_states(SaturationStatus::below_triple_point, t, kNaN);
  }
  if (T > kTc) return undefined_states(SaturationStatus::above_critical, t, kNaN);
  if (T == kTc) return critical_states();
  if (kTc - T < kResolvedDome) {
    // Near Tc the Newton system turns singular (its determinant falls as a high power of the
    // dome's width) and the rounding of J and K leaves the densities adrift: from the ancillary
    // start the solve converges down to about 1e-5 K below Tc, but two starts give densities
    // 4e-4 of the dome's width apart at 2e-5 K and 1e-5 apart at 1.5e-4 K. There the dome
    // closes as the square root of Tc - T (its half-width halves within 2 % for each quarter of
    // Tc - T from 1.5e-4 K to 2e-5 K), so within kResolvedDome the states follow that law from
    // the state solved at Tc - kResolvedDome: each density's distance from rhoc scales with
    // sqrt(Tc - T), and the pressure is that of the critical isochore plus the solved state's
    // difference from it scaled linearly to zero. Both are continuous at the switch and end on
    // the critical point at Tc.
    static const SaturatedStates edge = newton_states(kTc - kResolvedDome - kTZero);
    if (edge.status != SaturationStatus::ok) {
      return undefined_states(SaturationStatus::no_convergence, t, kNaN);
    }
    const double x = (kTc - T) / (kTc - (edge.t + kTZero));
    const double w = std::sqrt(x);
    const double dl = 1.0 + (1.0 / (edge.v_liquid * kRhoc) - 1.0) * w;
    const double dv = 1.0 - (1.0 - 1.0 / (edge.v_vapour * kRhoc)) * w;
    const double isochore = -free_energy(t, 1.0 / kRhoc).Z2;
    const double edge_isochore = -free_energy(edge.t, 1.0 / kRhoc).Z2;
    return states_at(t, dl, dv, isochore + (edge.p - edge_isochore) * x);
  }
  return newton_states(t);
}

SaturatedStates triple_point() {
  static const SaturatedStates s = saturation_at_temperature(kTriplePointT - kTZero);
  return s;
}

SaturatedStates saturation_at_pressure(double p) {
  static const double p_triple = triple_point().p;
  static const double p_critical = critical_point().p;
  if (!std::isfinite(p) || !(p > 0.0)) {
    return undefined_states(SaturationStatus::invalid_input, kNaN, p);
  }
  if (p < p_triple) return undefined_states(SaturationStatus::below_triple_point, kNaN, p);
  if (p > p_critical) return undefined_states(SaturationStatus::above_critical, kNaN, p);
  if (p == p_critical) return critical_states();
  // Start: the ancillary vapour pressure inverted by Newton in 1/T (ln p is nearly linear in it).
  double T_lo = kTriplePointT;
  double T_hi = kTc;
  double T = 0.5 * (T_lo + T_hi);
  const double lnp = std::log(p);
  for (int i = 0; i < 50; ++i) {
    const double h = 1e-6 * T;
    const double f = std::log(ancillary_pressure(T)) - lnp;
    const double slope =
        (std::log(ancillary_pressure(T + h)) - std::log(ancillary_pressure(T - h))) / (2.0 * h);
    double next = T - f / slope;
    if (!(next > T_lo && next < T_hi)) next = f < 0.0 ? 0.5 * (T + T_hi) : 0.5 * (T + T_lo);
    if (std::fabs(next - T) <= 1e-10 * T) {
      T = next;
      break;
    }
    T = next;
  }
  // Then Newton in 1/T on the equation's own ln p, slope -T^2 (dp/dT)/p (Clausius-Clapeyron),
  // kept in a bracket that shrinks with every evaluation.
  for (int i = 0; i < 60; ++i) {
    const SaturatedStates e = saturation_at_temperature(T - kTZero);
    if (e.status != SaturationStatus::ok) break;
    const double f = std::log(e.p) - lnp;
    if (f == 0.0) return e;
    (f < 0.0 ? T_lo : T_hi) = T;
    const double slope = -(T * T) * e.dpdt / e.p;
    double next = 1.0 / (1.0 / T - f / slope);
    if (!(slope < 0.0) || !(next >= T_lo && next <= T_hi)) next = 0.5 * (T_lo + T_hi);
    if (std::fabs(next - T) <= 1e-13 * T || T_hi - T_lo <= 1e-13 * T) {
      return saturation_at_temperature(next - kTZero);
    }
    T = next;
  }
  return undefined_states(SaturationStatus::no_convergence, kNaN, p);
}

namespace {

bool stable(double t, double rho) noexcept { return free_energy(t, 1.0 / rho).Z22 > 0.0; }

// The last stable density between a stable rho_s and an unstable rho_u, by bisection.
double spinodal_between(double t, double rho_s, double rho_u) noexcept {
  for (int i = 0; i < 200 && std::fabs(rho_u - rho_s) > 4e-16 * rho_s; ++i) {
    const double mid = 0.5 * (rho_s + rho_u);
    if (mid == rho_s || mid == rho_u) break;
    (stable(t, mid) ? rho_s : rho_u) = mid;
  }
  return rho_s;
}

// From a saturated density towards the other phase in steps of a fiftieth of the dome's width,
// until the first unstable density: the physical branch's end (the loops and the artefact piece
// inside lie beyond it). On the vapour side the unstable loop that follows the spinodal is at
// least a third of the dome wide at every temperature, so the first step beyond the spinodal
// lands in it and the bisection meets no other change of sign.
double spinodal_from(double t, double rho_sat, double step) noexcept {
  double rho = rho_sat;
  for (int i = 0; i < 60; ++i) {
    const double next = rho + step;
    if (!stable(t, next)) return spinodal_between(t, rho, next);
    rho = next;
  }
  return kNaN;
}

}  // namespace

Spinodals spinodals_at_temperature(double t) {
  const SaturatedStates s = saturation_at_temperature(t);
  const double T = t + kTZero;
  if (s.status != SaturationStatus::ok || !(kTc - T > 0.0)) return {false, kNaN, kNaN, kNaN, kNaN};
  const double rho_l = 1.0 / s.v_liquid;
  const double rho_v = 1.0 / s.v_vapour;
  const double step = (rho_l - rho_v) / 50.0;
  const double ls = spinodal_from(t, rho_l, -step);
  const double vs = spinodal_from(t, rho_v, step);
  if (!std::isfinite(ls) || !std::isfinite(vs) || !(vs < ls)) {
    return {false, kNaN, kNaN, kNaN, kNaN};
  }
  return {true, 1.0 / ls, -free_energy(t, 1.0 / ls).Z2, 1.0 / vs, -free_energy(t, 1.0 / vs).Z2};
}

}  // namespace hwprops::iapws95
