// Vapour-liquid equilibrium of the free energy: its critical point, the spinodals that end the
// physical branches of an isotherm, the root of p(v) = P on one branch, and the saturated states
// at a given temperature or pressure.
//
// Inside this file the isotherm is walked in density rho (g/cm3), the variable in which the free
// energy is written; volumes go in and out in m3/kg. Every iteration is bracketed, so that the
// artefact branches inside the two-phase dome and beyond the spurious maximum are never entered.
#include <hwprops/phase_equilibrium.h>
#include "phase/saturation_curve.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "phase/phase_equilibrium_core.h"

namespace hwprops {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double volume_of(double rho) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * rho);
}
double density_of(double v) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * v);
}

FreeEnergy at_density(double t, double rho) noexcept {
  return free_energy(t, volume_of(rho));
}

// Mechanical stability, dP/dv < 0 at constant T, that is Z22 > 0.
bool stable_at(double t, double rho) noexcept {
  return at_density(t, rho).Z22 > kNumbers.ZERO;
}

// ---------------------------------------------------------------------------------------------
// Critical point.

// dZ22/drho by a central difference. Z22 is the highest derivative the free energy gives; the
// step 1e-5 g/cm3 keeps truncation (about 1e-11 relative) and rounding (about 1e-9) both small
// against what the critical volume needs.
double z22_slope(double t, double rho) noexcept {
  constexpr double h = 1e-5;
  return (at_density(t, rho + h).Z22 - at_density(t, rho - h).Z22) / (2.0 * h);
}

// The density at which Z22 is smallest on the isotherm near the critical density (a stationary
// point of Z22, found by the secant method on its slope).
double z22_minimum_density(double t, double rho_guess) noexcept {
  double r0 = rho_guess * 0.98;
  double r1 = rho_guess;
  double f0 = z22_slope(t, r0);
  double f1 = z22_slope(t, r1);
  for (int i = 0; i < 60 && f1 != f0; ++i) {
    const double r2 = r1 - f1 * (r1 - r0) / (f1 - f0);
    r0 = r1;
    f0 = f1;
    r1 = r2;
    if (std::fabs(r1 - r0) <= 1e-14 * r1) {
      break;
    }
    f1 = z22_slope(t, r1);
  }
  return r1;
}

CriticalPoint compute_critical_point() noexcept {
  // At the critical temperature the smallest Z22 of the isotherm near the critical density is 0:
  // negative below (the dome), positive above. The secant method on that minimum, as a function of
  // t, starts from the two sides of the correlation's 370.74 deg C.
  double rho = 0.36;
  auto minimum = [&rho](double t) {
    rho = z22_minimum_density(t, rho);
    return at_density(t, rho).Z22;
  };
  double t0 = 370.0;
  double t1 = 371.0;
  double m0 = minimum(t0);
  double m1 = minimum(t1);
  for (int i = 0; i < 60 && m1 != m0; ++i) {
    const double t2 = t1 - m1 * (t1 - t0) / (m1 - m0);
    t0 = t1;
    m0 = m1;
    t1 = t2;
    m1 = minimum(t1);
    if (std::fabs(t1 - t0) <= 1e-13 * (t1 + kNumbers.TZERO)) {
      break;
    }
  }
  const double v = volume_of(rho);
  return {t1, v, -free_energy(t1, v).Z2};
}

// ---------------------------------------------------------------------------------------------
// Spinodals.

// Refines a sign change of Z22 between a stable density and an unstable one by bisection and
// returns the last stable density.
double refine_spinodal(double t, double rho_stable, double rho_unstable) noexcept {
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (rho_stable + rho_unstable);
    if (mid == rho_stable || mid == rho_unstable ||
        std::fabs(rho_unstable - rho_stable) <= 4e-16 * mid) {
      break;
    }
    if (stable_at(t, mid)) {
      rho_stable = mid;
    } else {
      rho_unstable = mid;
    }
  }
  return rho_stable;
}

// Steps of the scans. The two-phase dome is 0.09 g/cm3 wide 0.75 K below the critical
// temperature and narrows as the square root of the distance to it; where it is narrower than
// the linear step (closer than about 0.002 K) it contains the critical density, which closes both
// scans.
constexpr double kScanStep = 0.0025;       // g/cm3, the linear step near the dome
constexpr double kScanRatio = 1.05;        // the geometric step of the vapour scan at low density
constexpr double kVapourScanStart = 1e-6;  // g/cm3: on the vapour branch at every temperature

// Liquid spinodal: the first unstable density below the liquid anchor, scanning downwards.
// Returns NaN when the anchor is not stable or no sign change is found above rho_floor.
double liquid_spinodal_density(double t, double rho_floor) noexcept {
  double rho = kLiquidAnchorDensity;
  if (!stable_at(t, rho)) {
    return kNaN;
  }
  for (;;) {
    const double next = rho - kScanStep;
    if (next <= rho_floor) {
      return stable_at(t, rho_floor) ? kNaN : refine_spinodal(t, rho, rho_floor);
    }
    if (!stable_at(t, next)) {
      return refine_spinodal(t, rho, next);
    }
    rho = next;
  }
}

// Vapour spinodal: the first unstable density above 1e-6 g/cm3, scanning upwards.
double vapour_spinodal_density(double t, double rho_ceiling) noexcept {
  double rho = kVapourScanStart;
  if (!stable_at(t, rho)) {
    return kNaN;
  }
  for (;;) {
    const double next = std::min(rho * kScanRatio, rho + kScanStep);
    if (next >= rho_ceiling) {
      return stable_at(t, rho_ceiling) ? kNaN : refine_spinodal(t, rho, rho_ceiling);
    }
    if (!stable_at(t, next)) {
      return refine_spinodal(t, rho, next);
    }
    rho = next;
  }
}

// ---------------------------------------------------------------------------------------------
// Root of p = P on a branch.

// f(x) = p(rho) - P with x = ln rho rises with x on a stable branch, df/dx = Z22/(1000 rho).
// Safeguarded Newton in the bracket [x_lo, x_hi] with f(x_lo) <= 0 <= f(x_hi): a step that
// leaves the bracket, or a point where the slope is not positive, is replaced by bisection.
double branch_root(double t, double P, double x_lo, double x_hi, double x) noexcept {
  for (int i = 0; i < 200; ++i) {
    const double rho = std::exp(x);
    const FreeEnergy z = at_density(t, rho);
    const double f = -z.Z2 - P;
    if (f == kNumbers.ZERO) {
      return rho;
    }
    if (f < kNumbers.ZERO) {
      x_lo = x;
    } else {
      x_hi = x;
    }
    const double slope = z.Z22 / (kNumbers.E3 * rho);
    double next = x - f / slope;
    if (!(slope > kNumbers.ZERO) || !(next > x_lo && next < x_hi)) {
      next = 0.5 * (x_lo + x_hi);
    }
    if (std::fabs(next - x) <= 2e-15 || x_hi - x_lo <= 2e-15) {
      return std::exp(next);
    }
    x = next;
  }
  return kNaN;
}

// Lower end of a bracket on the vapour or supercritical branch: a density whose pressure is at
// most P. The ideal-gas density at P is one already, because the attraction keeps the pressure
// of the free energy below the ideal-gas pressure; halving covers the exceptions.
double low_density_bracket(double t, double P) noexcept {
  constexpr double kR = 0.41515;  // gas constant of the fluid, J/(g K)
  double rho = P / (kNumbers.E6 * kR * (t + kNumbers.TZERO));
  for (int i = 0; i < 60; ++i) {
    if (-at_density(t, rho).Z2 <= P) {
      return rho;
    }
    rho = 0.5 * rho;
  }
  return kNaN;
}

// Upper end of a bracket on the branch through the liquid anchor: the first density, stepping up
// from rho_start, whose pressure reaches P. NaN when the spurious maximum comes first.
double high_density_bracket(double t, double P, double rho_start) noexcept {
  double rho = rho_start;
  for (int i = 0; i < 2000; ++i) {
    const FreeEnergy z = at_density(t, rho);
    if (!(z.Z22 > kNumbers.ZERO)) {
      return kNaN;
    }
    if (-z.Z2 >= P) {
      return rho;
    }
    rho = rho + 2.0 * kScanStep;
  }
  return kNaN;
}

// Gauss-Legendre rule of kGaussPoints nodes on [-1, 1], built once: nodes by Newton's method on
// the Legendre polynomial from the Chebyshev estimates, weights from its derivative.
constexpr int kGaussPoints = 24;
struct GaussRule {
  double x[kGaussPoints], w[kGaussPoints];
};

GaussRule make_gauss_rule() noexcept {
  GaussRule g{};
  for (int i = 0; i < kGaussPoints; ++i) {
    double x = std::cos(std::numbers::pi * (i + 0.75) / (kGaussPoints + 0.5));
    double dp = kNumbers.ONE;
    for (int it = 0; it < 100; ++it) {
      double p0 = kNumbers.ONE;
      double p1 = x;
      for (int n = 2; n <= kGaussPoints; ++n) {
        const double p2 = ((2.0 * n - 1.0) * x * p1 - (n - 1.0) * p0) / n;
        p0 = p1;
        p1 = p2;
      }
      dp = kGaussPoints * (x * p1 - p0) / (x * x - kNumbers.ONE);
      const double step = p1 / dp;
      x = x - step;
      if (std::fabs(step) <= 1e-16) {
        break;
      }
    }
    g.x[i] = x;
    g.w[i] = 2.0 / ((kNumbers.ONE - x * x) * dp * dp);
  }
  return g;
}

// g_vapour - g_liquid at P, where p(v_liquid) = p(v_vapour) = P. As Z_v - Z_l + P (v_v - v_l) it
// carries the rounding of Z (about 1e-10 J/kg); near the critical point, where v_v - v_l is small
// and the pressure follows from dg/(v_v - v_l), that rounding would dominate the saturated
// volumes. There the equal form -integral of (p(v) - P) dv from v_l to v_v is used: its rounding
// scales with p - P, and on the narrow interval the quadrature is exact to rounding.
constexpr double kNarrowDome = 1.0;  // K below the critical temperature

double gibbs_difference(double t, double P, double vl, double vv, bool narrow) noexcept {
  if (!narrow) {
    return (free_energy(t, vv).Z - free_energy(t, vl).Z) + P * (vv - vl);
  }
  static const GaussRule g = make_gauss_rule();
  const double half = 0.5 * (vv - vl);
  const double mid = 0.5 * (vv + vl);
  double sum = kNumbers.ZERO;
  for (int i = 0; i < kGaussPoints; ++i) {
    const double v = mid + half * g.x[i];
    sum += g.w[i] * (-free_energy(t, v).Z2 - P);
  }
  return -half * sum;
}

// Saturated states with only the status and the given t, p filled; every other field NaN.
SaturatedStates undefined_states(SaturationStatus status, double t, double p) noexcept {
  return {status, t, p, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}

// Within this distance of the critical temperature (K) the two phases are taken for the critical
// point itself, with the pressure on the line's tangent there. Closer than about 2e-7 K the
// rounding of Z22 (about 1e-16 of its terms) is as large as its values across the dome, and the
// spinodals found no longer bound a pressure interval; at 1e-6 K the two phases are 6e-4 apart
// in volume, each 3e-4 from the critical volume.
constexpr double kUnresolvedDome = 1e-6;

}  // namespace

namespace detail {

IsothermEnds isotherm_ends(double t, const CriticalPoint& cp) noexcept {
  IsothermEnds e{false, kNaN, kNaN};
  if (!std::isfinite(t) || !(t + kNumbers.TZERO > kNumbers.ZERO) || !(t < cp.t)) {
    return e;
  }
  const double rho_c = density_of(cp.v);
  e.rho_liquid = liquid_spinodal_density(t, rho_c);
  e.rho_vapour = vapour_spinodal_density(t, rho_c);
  e.ok = std::isfinite(e.rho_liquid) && std::isfinite(e.rho_vapour) && e.rho_vapour < e.rho_liquid;
  return e;
}

double liquid_root(double t, double P, double rho_spinodal, double rho_guess) noexcept {
  const double p_spinodal = -at_density(t, rho_spinodal).Z2;
  if (!(P >= p_spinodal)) {
    return kNaN;
  }
  if (P == p_spinodal) {
    return rho_spinodal;
  }
  const double start = std::max(rho_spinodal, std::min(kLiquidAnchorDensity, rho_guess));
  const double rho_hi = high_density_bracket(t, P, start);
  if (!std::isfinite(rho_hi)) {
    return kNaN;
  }
  const double x_lo = std::log(rho_spinodal);
  const double x_hi = std::log(rho_hi);
  const double x0 = std::isfinite(rho_guess) && rho_guess > rho_spinodal && rho_guess < rho_hi
                        ? std::log(rho_guess)
                        : x_hi;
  return branch_root(t, P, x_lo, x_hi, x0);
}

double vapour_root(double t, double P, double rho_spinodal, double rho_guess) noexcept {
  const double p_spinodal = -at_density(t, rho_spinodal).Z2;
  if (!(P > kNumbers.ZERO) || !(P <= p_spinodal)) {
    return kNaN;
  }
  if (P == p_spinodal) {
    return rho_spinodal;
  }
  const double rho_lo = low_density_bracket(t, P);
  if (!std::isfinite(rho_lo)) {
    return kNaN;
  }
  const double x_lo = std::log(rho_lo);
  const double x_hi = std::log(rho_spinodal);
  const double x0 = std::isfinite(rho_guess) && rho_guess > rho_lo && rho_guess < rho_spinodal
                        ? std::log(rho_guess)
                        : x_lo;
  return branch_root(t, P, x_lo, x_hi, x0);
}

double supercritical_root(double t, double P) noexcept {
  if (!(P > kNumbers.ZERO)) {
    return kNaN;
  }
  const double rho_lo = low_density_bracket(t, P);
  if (!std::isfinite(rho_lo)) {
    return kNaN;
  }
  const double rho_hi = -at_density(t, kLiquidAnchorDensity).Z2 >= P
                            ? kLiquidAnchorDensity
                            : high_density_bracket(t, P, kLiquidAnchorDensity);
  if (!std::isfinite(rho_hi)) {
    return kNaN;
  }
  const double rho = branch_root(t, P, std::log(rho_lo), std::log(rho_hi), std::log(rho_lo));
  // Above about 1150 deg C the isotherm has a second unstable loop below the anchor and the
  // bracket may hold more than one root; a root that is not stable is no supercritical state.
  return std::isfinite(rho) && stable_at(t, rho) ? rho : kNaN;
}

Equilibrium equilibrium(double t, const CriticalPoint& cp) noexcept {
  Equilibrium q{undefined_states(SaturationStatus::invalid_input, t, kNaN), {false, kNaN, kNaN}};
  if (!std::isfinite(t)) {
    q.states.status = SaturationStatus::invalid_input;
    return q;
  }
  if (t < kTriplePointTemperature) {
    q.states.status = SaturationStatus::below_triple_point;
    return q;
  }
  if (t > cp.t) {
    q.states.status = SaturationStatus::above_critical;
    return q;
  }

  double P = cp.p;
  double rho_l = density_of(cp.v);
  double rho_v = rho_l;
  const bool at_critical = cp.t - t <= kUnresolvedDome;
  if (at_critical) {
    // At the critical point the line's slope is that of the critical isochore, -Z12.
    P = cp.p + (t - cp.t) * -free_energy(cp.t, cp.v).Z12;
    q.ends = {true, rho_l, rho_v};
  } else {
    q.ends = isotherm_ends(t, cp);
    if (!q.ends.ok) {
      q.states.status = SaturationStatus::no_convergence;
      return q;
    }
    const double p_ls = -at_density(t, q.ends.rho_liquid).Z2;
    const double p_vs = -at_density(t, q.ends.rho_vapour).Z2;
    // Newton on dg(y) = g_vapour - g_liquid at P = exp(y); ddg/dy = P (v_vapour - v_liquid) > 0.
    // The bracket is the pressure interval on which both branches have a state.
    double y_lo = p_ls > kNumbers.ZERO ? std::log(p_ls) : -kInf;
    double y_hi = std::log(p_vs);
    double y = std::isfinite(y_lo) ? 0.5 * (y_lo + y_hi) : y_hi - kNumbers.ONE;
    const bool narrow = cp.t - t < kNarrowDome;
    bool converged = false;
    rho_l = q.ends.rho_liquid;
    rho_v = q.ends.rho_vapour;
    for (int i = 0; i < 200 && !converged; ++i) {
      P = std::exp(y);
      const double rl = liquid_root(t, P, q.ends.rho_liquid, rho_l);
      const double rv = vapour_root(t, P, q.ends.rho_vapour, rho_v);
      if (!std::isfinite(rl) || !std::isfinite(rv)) {
        break;
      }
      rho_l = rl;
      rho_v = rv;
      const double vl = volume_of(rho_l);
      const double vv = volume_of(rho_v);
      const double dg = gibbs_difference(t, P, vl, vv, narrow);
      if (dg == kNumbers.ZERO) {
        converged = true;
        break;
      }
      if (dg < kNumbers.ZERO) {
        y_lo = y;
      } else {
        y_hi = y;
      }
      double next = y - dg / (P * (vv - vl));
      if (!(next > y_lo && next < y_hi)) {
        next = std::isfinite(y_lo) ? 0.5 * (y_lo + y_hi) : y - kNumbers.ONE;
      }
      converged = std::fabs(next - y) <= 1e-14 * std::max(kNumbers.ONE, std::fabs(y)) ||
                  (y_hi - y_lo) <= 4e-16 * std::fabs(y);
      y = next;
    }
    if (!converged) {
      q.states.status = SaturationStatus::no_convergence;
      return q;
    }
  }

  const double T = t + kNumbers.TZERO;
  // At the critical point both phases are the critical volume itself, not its round trip
  // through a density, which may be an ulp away.
  const double vl = at_critical ? cp.v : volume_of(rho_l);
  const double vv = at_critical ? cp.v : volume_of(rho_v);
  const FreeEnergy zl = free_energy(t, vl);
  const FreeEnergy zv = free_energy(t, vv);
  SaturatedStates& s = q.states;
  s.status = SaturationStatus::ok;
  s.p = P;
  s.v_liquid = vl;
  s.v_vapour = vv;
  s.s_liquid = -zl.Z1;
  s.s_vapour = -zv.Z1;
  s.u_liquid = zl.Z - T * zl.Z1;
  s.u_vapour = zv.Z - T * zv.Z1;
  s.h_liquid = s.u_liquid + P * vl;
  s.h_vapour = s.u_vapour + P * vv;
  // At the critical point the slope is the limit of the line, the derivative dp/dT at constant v.
  s.dpdt = vv > vl ? (s.s_vapour - s.s_liquid) / (vv - vl) : -zl.Z12;
  return q;
}

}  // namespace detail

CriticalPoint equation_critical_point() {
  static const CriticalPoint cp = compute_critical_point();
  return cp;
}

SaturatedStates saturation_at_temperature(double t) {
  return detail::equilibrium(t, equation_critical_point()).states;
}

namespace {

SaturatedStates compute_saturation_at_pressure(double p) {
  const CriticalPoint cp = equation_critical_point();
  static const SaturatedStates triple = saturation_at_temperature(kTriplePointTemperature);

  SaturatedStates s = undefined_states(SaturationStatus::invalid_input, kNaN, p);
  if (!std::isfinite(p) || !(p > kNumbers.ZERO)) {
    return s;
  }
  if (p < triple.p) {
    s.status = SaturationStatus::below_triple_point;
    return s;
  }
  if (p > cp.p) {
    s.status = SaturationStatus::above_critical;
    return s;
  }
  if (p == cp.p) {
    return saturation_at_temperature(cp.t);
  }
  if (p == triple.p) {
    return triple;
  }

  // Start from the fitted line, inverted by bisection (its ln p rises with t), then Newton in 1/T
  // on the exact ln p, whose slope is -T^2 (dp/dT)/p, kept inside [triple point, critical point].
  const SaturationCurve& curve = SaturationCurve::instance();
  double t_lo = kTriplePointTemperature;
  double t_hi = cp.t;
  {
    double a = t_lo;
    double b = t_hi;
    for (int i = 0; i < 200 && b - a > 1e-13 * (b + kNumbers.TZERO); ++i) {
      const double mid = 0.5 * (a + b);
      if (curve.pressure(mid) < p) {
        a = mid;
      } else {
        b = mid;
      }
    }
    s.t = 0.5 * (a + b);
  }
  const double lnp = std::log(p);
  for (int i = 0; i < 60; ++i) {
    const SaturatedStates e = saturation_at_temperature(s.t);
    if (e.status != SaturationStatus::ok) {
      break;
    }
    const double f = std::log(e.p) - lnp;
    if (f == kNumbers.ZERO) {
      return e;
    }
    if (f < kNumbers.ZERO) {
      t_lo = e.t;
    } else {
      t_hi = e.t;
    }
    const double T = e.t + kNumbers.TZERO;
    const double x = kNumbers.ONE / T;
    const double slope = -(T * T) * e.dpdt / e.p;
    double t_next = kNumbers.ONE / (x - f / slope) - kNumbers.TZERO;
    if (!(slope < kNumbers.ZERO) || !(t_next > t_lo && t_next < t_hi)) {
      t_next = 0.5 * (t_lo + t_hi);
    }
    if (std::fabs(t_next - e.t) <= 1e-13 * T || t_hi - t_lo <= 1e-13 * T) {
      return saturation_at_temperature(t_next);
    }
    s.t = t_next;
  }
  s.status = SaturationStatus::no_convergence;
  return s;
}

}  // namespace

SaturatedStates saturation_at_pressure(double p) {
  // A checked solve asks for the saturated states at its given pressure twice in a row (are the
  // given values two-phase, and where to start again): each thread keeps its last answer.
  thread_local double last_p = std::numeric_limits<double>::quiet_NaN();
  thread_local SaturatedStates last{};
  if (p == last_p) return last;
  last = compute_saturation_at_pressure(p);
  last_p = p;
  return last;
}

Spinodals spinodals_at_temperature(double t) {
  const CriticalPoint cp = equation_critical_point();
  const detail::IsothermEnds e = detail::isotherm_ends(t, cp);
  if (!e.ok) {
    return {false, kNaN, kNaN, kNaN, kNaN};
  }
  return {true, volume_of(e.rho_liquid), -at_density(t, e.rho_liquid).Z2, volume_of(e.rho_vapour),
          -at_density(t, e.rho_vapour).Z2};
}

double volume_on_branch(double t, double p, Branch branch) {
  const CriticalPoint cp = equation_critical_point();
  if (!std::isfinite(t) || !std::isfinite(p) || !(t + kNumbers.TZERO > kNumbers.ZERO)) {
    return kNaN;
  }
  double rho = kNaN;
  if (branch == Branch::supercritical) {
    rho = t >= cp.t ? detail::supercritical_root(t, p) : kNaN;
  } else if (branch == Branch::liquid || branch == Branch::vapour) {
    const detail::IsothermEnds e = detail::isotherm_ends(t, cp);
    if (e.ok) {
      rho = branch == Branch::liquid ? detail::liquid_root(t, p, e.rho_liquid, kNaN)
                                     : detail::vapour_root(t, p, e.rho_vapour, kNaN);
    }
  }
  return std::isfinite(rho) ? volume_of(rho) : kNaN;
}

}  // namespace hwprops
