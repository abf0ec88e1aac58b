// The flash of each kind of pair, as templates over the equation of state. See flash.h.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "common/constants.h"
#include "flash_impl.h"
#include "metastable_bounds.h"

namespace hwprops::flash::detail {

inline std::string text(const char* format, ...) {
  char buffer[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

inline Outcome no_state(Kind kind, std::string reason) {
  Outcome o{};
  o.kind = kind;
  o.t = o.v = o.quality = kNaN;
  o.sat.status = SaturationStatus::invalid_input;
  o.reason = std::move(reason);
  return o;
}

inline Outcome two_phase_outcome(const SaturatedStates& sat, double quality) {
  Outcome o = no_state(Kind::two_phase, {});
  o.sat = sat;
  o.quality = quality;
  return o;
}

// The range of a solved state. A state solved from given values at an end of the range (100 MPa,
// 3.82 or 800 C) lies on it to within the solver's tolerance, on either side: the slack admits it.
inline constexpr double kRangeSlackTemperature = 1e-8;  // K
inline constexpr double kRangeSlackPressure = 1e-8;     // relative

template <EquationOfState E>
bool in_range(double t, double p, bool stretched_allowed) noexcept {
  if (!(t >= min_temperature<E>() - kRangeSlackTemperature &&
        t <= max_temperature<E>() + kRangeSlackTemperature)) {
    return false;
  }
  if (!(p <= max_pressure<E>() * (1.0 + kRangeSlackPressure))) return false;
  return stretched_allowed ? std::isfinite(p) : p > 0.0;
}

// The saturated states at a pressure by Newton on the equation's saturation at a temperature,
// from the table's temperature: d(ln p)/dt along the line is dpdt/p, so two or three saturations
// at a temperature settle it (each about a microsecond where the equation polishes them from a
// fit). The pressure of the result is p itself once the line's pressure there meets it to
// kSettledPressure. Within kPolishedNearCritical of the critical point, outside the line, or
// where the steps do not settle, the equation's own routine at a pressure. The saturation at a
// temperature holds to the equation's resolution much closer to the critical point than the
// table's interpolation (kExactNearCritical), so the polish goes as far as 1e-5 K from it: a
// pressure pair near the critical pressure then costs microseconds, not the scanning routine's
// hundred. Farther than kJointNearCritical from it, a Newton iteration on the temperature and both
// volumes at once answers first (saturation_at_pressure_joint, below): the same states from six
// free energies instead of three saturations at a temperature.
inline constexpr double kSettledPressure = 1e-12;
inline constexpr double kPolishedNearCritical = 1e-5;  // K

// The evaluation limit of a direct Newton iteration tried before a bracketed search.
inline constexpr std::int32_t kDirectSteps = 10;

template <EquationOfState E>
SaturatedStates saturation_at_pressure_polished_anew(double p);

// The same, keeping each thread's last answer: a chart's isobar, or the qualities of one
// pressure, asks for the saturated states at one pressure call after call.
template <EquationOfState E>
SaturatedStates saturation_at_pressure_polished(double p) {
  thread_local double last_p = kNaN;
  thread_local SaturatedStates last{};
  if (p == last_p) return last;
  last = saturation_at_pressure_polished_anew<E>(p);
  last_p = p;
  return last;
}

// The saturated states at p by one Newton iteration on the temperature and both volumes at once,
// with the free energy alone: F1 = p_l - p, F2 = p_v - p, F3 = g_l - g_v (g = Z - v Z2). Taking
// the volumes' steps out of the system leaves dt = -(F3 - v_l F1 + v_v F2) / (s_v - s_l), then
// dv = (F - Z12 dt) / Z22 for each phase. Two free energies a step, both at one temperature,
// where the Newton on the temperature pays a whole saturation at a temperature for each step.
// The plain Gibbs difference loses its digits within kJointNearCritical of the critical point
// (the two volumes close in and s_v - s_l tends to zero), as in the fitted curve's polish: there
// the Newton on the temperature stays.
inline constexpr double kJointNearCritical = 1.0;  // K
inline constexpr int kJointSteps = 6;

// A cubic through four values of the saturation table at the nodes k - 1 to k + 2 around the
// interval of t0, in s = x - (k - 1) with x the table's node coordinate (the nodes at s = 0, 1,
// 2, 3; Newton's divided differences): the table's nodes are the equation's own saturated
// states, so the cubic is far closer than the table's linear interpolation. invert() takes
// Newton steps from t0's own point for the value y, each kept within the four nodes.
template <EquationOfState E>
struct NodeCubic {
  double s0;  // t0's point
  double c0, c1, c2, c3;

  static int first_node(const SatTable<E>& table, double t0, double& x0) noexcept {
    using T = SatTable<E>;
    x0 = table.u_of(t0) * T::kIntervals;
    int k = static_cast<int>(x0);
    if (k < 1) k = 1;
    if (k > T::kIntervals - 2) k = T::kIntervals - 2;
    return k;
  }
  static NodeCubic through(int k, double x0, const double (&y)[4]) noexcept {
    const double d1 = y[1] - y[0];
    const double d2 = 0.5 * ((y[2] - y[1]) - d1);
    const double d3 = (0.5 * ((y[3] - y[2]) - (y[2] - y[1])) - d2) / 3.0;
    return {x0 - (k - 1), y[0], d1 - d2 + 2.0 * d3, d2 - 3.0 * d3, d3};
  }
  double at(double x) const noexcept { return ((c3 * x + c2) * x + c1) * x + c0; }
  double slope(double x) const noexcept { return (3.0 * c3 * x + 2.0 * c2) * x + c1; }
  bool invert(double y, int steps, double& x) const noexcept {
    x = s0;
    for (int i = 0; i < steps; ++i) {
      x -= (at(x) - y) / slope(x);
      if (!(x >= 0.0 && x <= 3.0)) return false;
    }
    return true;
  }
};

// The start of the joint iteration: the table's ln p, v_l and ln v_v through the four nodes
// around the interval of the table's temperature t0, cubic in u. The table's own interpolation is
// linear: 2e-2 K off in t toward the triple point, where an interval spans 4 K, and 1e-2 in
// v_v; the cubic is 2e-5 K off, and ln v_v follows the temperature to the same order, so two
// steps settle it, the second already at the rounding level: six free energies in all. False
// where the cubic does not invert inside its nodes.
template <EquationOfState E>
bool joint_saturation_start(const SatTable<E>& table, double ln_p, double t0, double& t,
                            double& vl, double& vv) {
  using T = SatTable<E>;
  double x0 = 0.0;
  const int k = NodeCubic<E>::first_node(table, t0, x0);
  double lp[4], l[4], lv[4];
  for (int a = 0; a < 4; ++a) {
    lp[a] = table.node(k - 1 + a, T::kLnP);
    l[a] = table.node(k - 1 + a, T::kVl);
    lv[a] = std::log(table.node(k - 1 + a, T::kVv));
  }
  // ln p as the cubic, inverted from the table's own point.
  double x = 0.0;
  if (!NodeCubic<E>::through(k, x0, lp).invert(ln_p, 3, x)) return false;
  // Lagrange weights at x of the nodes at 0, 1, 2, 3.
  const double w[4] = {-(x - 1.0) * (x - 2.0) * (x - 3.0) / 6.0, x * (x - 2.0) * (x - 3.0) / 2.0,
                       -x * (x - 1.0) * (x - 3.0) / 2.0, x * (x - 1.0) * (x - 2.0) / 6.0};
  double sl = 0.0;
  double sv = 0.0;
  for (int a = 0; a < 4; ++a) {
    sl += w[a] * l[a];
    sv += w[a] * lv[a];
  }
  x += k - 1;
  t = table.t_of(x / T::kIntervals);
  vl = sl;
  vv = std::exp(sv);
  return std::isfinite(t) && vl > 0.0 && vv > vl;
}

// The joint iteration from (t, vl, vv); true with s the saturated states at p, filled as the
// equation's saturation fills them from its two volumes (the vapour's pressure, h = u + p v,
// dp/dt by Clapeyron: the library's saturated_states, which the 2017 equation's own filling
// matches term for term). False where it does not settle in kJointSteps, a step leaves
// (t_lo, t_hi) or the stable branches (Z22 > 0 at both volumes, v_l < v_v), or it moves farther
// from the start than the start's own error could account for (0.1 K, 1 % of a volume): the
// Newton on the temperature then decides.
template <EquationOfState E>
bool saturation_at_pressure_joint(double p, double t, double vl, double vv, double t_lo,
                                  double t_hi, SaturatedStates& s) {
  const double t_start = t;
  const double vl_start = vl;
  const double vv_start = vv;
  FreeEnergy zl = E::free_energy(t, vl);
  FreeEnergy zv = E::free_energy(t, vv);
  bool settled = false;
  for (int i = 0; i < kJointSteps && !settled; ++i) {
    if (!(zl.Z22 > 0.0 && zv.Z22 > 0.0)) return false;
    const double f1 = -zl.Z2 - p;
    const double f2 = -zv.Z2 - p;
    const double f3 = (zl.Z - vl * zl.Z2) - (zv.Z - vv * zv.Z2);
    const double dt = -(f3 - vl * f1 + vv * f2) / (zl.Z1 - zv.Z1);
    const double dvl = (f1 - zl.Z12 * dt) / zl.Z22;
    const double dvv = (f2 - zv.Z12 * dt) / zv.Z22;
    if (!std::isfinite(dt) || !std::isfinite(dvl) || !std::isfinite(dvv)) return false;
    // Quadratic convergence: after steps at this level what is left is the free energy's rounding.
    settled = std::fabs(dt) <= 1e-12 * kelvin(t) && std::fabs(dvl) <= 1e-11 * vl &&
              std::fabs(dvv) <= 1e-11 * vv;
    t += dt;
    vl += dvl;
    vv += dvv;
    if (!(t > t_lo && t < t_hi && vl > 0.0 && vv > vl)) return false;
    if (!(std::fabs(t - t_start) <= 0.1 && std::fabs(vl - vl_start) <= 0.01 * vl_start &&
          std::fabs(vv - vv_start) <= 0.01 * vv_start)) {
      return false;
    }
    zl = E::free_energy(t, vl);
    zv = E::free_energy(t, vv);
  }
  if (!settled || !(zl.Z22 > 0.0 && zv.Z22 > 0.0)) return false;
  s = saturated_states(t, vl, vv, zl, zv);
  if (!(std::fabs(std::log(s.p / p)) <= kSettledPressure)) return false;
  s.p = p;
  return true;
}

template <EquationOfState E>
SaturatedStates saturation_at_pressure_polished_anew(double p) {
  using T = SatTable<E>;
  const T& table = T::instance();
  const CriticalPoint cp = E::critical_point();
  if (!(p > 0.0 && p < cp.p)) return E::saturation_at_pressure(p);
  const double ln_p = std::log(p);
  double t = table.invert(T::kLnP, ln_p, 0, T::kIntervals);
  if (!(t > table.t_min() && t < table.t_c() - kPolishedNearCritical)) {
    return E::saturation_at_pressure(p);
  }
  if (t < table.t_c() - kJointNearCritical) {
    double t1 = 0.0;
    double vl = 0.0;
    double vv = 0.0;
    SaturatedStates s{};
    if (joint_saturation_start<E>(table, ln_p, t, t1, vl, vv) &&
        saturation_at_pressure_joint<E>(p, t1, vl, vv, table.t_min(),
                                        table.t_c() - kJointNearCritical, s)) {
      return s;
    }
  }
  for (int i = 0; i < 8; ++i) {
    SaturatedStates s = E::saturation_at_temperature(t);
    if (s.status != SaturationStatus::ok || !(s.dpdt > 0.0)) break;
    const double f = std::log(s.p / p);
    if (std::fabs(f) <= kSettledPressure) {
      s.p = p;
      return s;
    }
    const double dt = -f * s.p / s.dpdt;
    if (!std::isfinite(dt) || std::fabs(dt) > 1.0) break;
    t += dt;
    if (!(t > table.t_min() && t < table.t_c() - kPolishedNearCritical)) break;
  }
  return E::saturation_at_pressure(p);
}

// ---------------------------------------------------------------------------------------------
// The pair being solved: its row, its given values, the phase asked for, and the running tally.
template <EquationOfState E>
struct Job {
  const PairInfo& info;
  double x1, x2;
  Phase phase;
  Work<E> work;

  PhaseDemand demand() const noexcept {
    if (phase == Phase::liquid) return PhaseDemand::liquid;
    if (phase == Phase::vapour) return PhaseDemand::vapour;
    return PhaseDemand::stable;
  }
};

// A candidate state from a one-dimensional solve: polished by the Newton core, checked by the
// equation, in range. valid: the Outcome is the answer.
template <EquationOfState E>
struct Accepted {
  bool valid;
  RootVerdict verdict;  // the check's verdict (undefined if the polish failed)
  Outcome outcome;
};

// valid_only: the caller takes a valid state and nothing else (the direct Newton tries and the
// forced phase's metastable state). The range of the polished state is then tested before the
// equation's check, which near the ends of the range (a cold liquid, the classification of its
// isotherm's branches) costs tens of microseconds; valid exactly as without it, but a state out
// of range is not reported with its place.
template <EquationOfState E>
Accepted<E> accept_polished(Job<E>& job, const Polished& p, PhaseDemand demand,
                            bool valid_only) {
  job.work.evaluations += p.evaluations;
  if (!p.converged) {
    return {false, RootVerdict::undefined, no_state(Kind::no_convergence, "the Newton polish")};
  }
  const double pressure = -p.z.Z2;
  // A stretched liquid (p <= 0) is at best metastable: returned only for the forced liquid.
  const bool stretched_allowed = demand == PhaseDemand::liquid;
  const bool in = in_range<E>(p.t, pressure, stretched_allowed);
  if (valid_only && !in) return {false, RootVerdict::undefined, no_state(Kind::out_of_range, {})};
  const RootVerdict verdict = E::check(p.t, p.v, p.z, demand);
  if (verdict != RootVerdict::valid) return {false, verdict, no_state(Kind::no_convergence, {})};
  if (!in) {
    return {false, verdict,
            no_state(Kind::out_of_range,
                     text("the state it has lies at %.9g C and %.9g Pa, outside the range", p.t,
                          pressure))};
  }
  Outcome o = no_state(Kind::single_phase, {});
  o.t = p.t;
  o.v = p.v;
  o.z = p.z;
  return {true, verdict, o};
}

template <EquationOfState E>
Accepted<E> accept(Job<E>& job, double t, double v, PhaseDemand demand,
                   std::int32_t max_steps = kPolishSteps, bool valid_only = false) {
  return accept_polished(job, polish<E>(job.info, job.x1, job.x2, t, v, max_steps), demand,
                         valid_only);
}

// The saturated states at t with a status the flash can use.
template <EquationOfState E>
bool exact_saturation_at_t(Work<E>& w, double t, SaturatedStates& sat) {
  sat = E::saturation_at_temperature(t);
  w.note("the saturation at its temperature");
  return sat.status == SaturationStatus::ok;
}

inline constexpr std::int32_t kMetastableSteps = 15;

// ---------------------------------------------------------------------------------------------
// A metastable state of the phase asked for: the Newton core from the saturated state of that
// branch, accepted if the check with that demand passes.
template <EquationOfState E>
Accepted<E> metastable_on_branch(Job<E>& job, const SaturatedStates& sat) {
  const bool vapour = job.phase == Phase::vapour;
  const double v = vapour ? sat.v_vapour : sat.v_liquid;
  job.work.note(vapour ? "a metastable vapour from the saturated vapour"
                       : "a metastable liquid from the saturated liquid");
  // A metastable state the iteration reaches from the saturated one lies near it; one it does
  // not reach within kMetastableSteps is not looked for further. Only a valid state counts: the
  // range is tested before the check.
  return accept_valid_only(job, sat.t, v, job.demand(), kMetastableSteps);
}

template <EquationOfState E>
Accepted<E> accept_valid_only(Job<E>& job, double t, double v, PhaseDemand demand,
                              std::int32_t max_steps) {
  return accept(job, t, v, demand, max_steps, true);
}

// ---------------------------------------------------------------------------------------------
// The table of the isobars at and above the critical pressure: the equation's states at nodes
// equally spaced in t over the range and in ln p from just above the critical pressure to the top
// of the range, with ln v, energy, enthalpy and entropy and their slopes along the isobar; cubic
// in t between nodes (the slopes make it so), linear in ln p. Built once per equation at first use
// (a few thousand evaluations), read by many threads. Above the critical pressure no phase
// boundary crosses an isobar, so each isobar is one smooth branch from the coldest liquid to the
// hottest fluid. It gives the first guess of a pressure pair there (the temperature of a given
// value and its volume, or the volume at a given temperature), which the Newton polish then makes
// exact and the equation's check accepts or not; a node the equation does not settle marks its
// intervals as not covered. The guess is a start only: nothing is returned on its say alone.
template <EquationOfState E>
class IsobarTable {
 public:
  static constexpr int kTemperatures = 40;  // intervals in t
  static constexpr int kPressures = 12;     // intervals in ln p
  // Fields of a node: ln v, u, h, s, then their slopes in t at constant pressure.
  enum Field { kLnV, kU, kH, kS, kFields };

  static const IsobarTable& instance() {
    static const IsobarTable table;
    return table;
  }

  struct Guess {
    bool ok;
    double t, v;
  };

  // The lowest pressure the table covers.
  double min_pressure() const noexcept { return std::exp(lnp0_); }

  // The volume at (t, p).
  Guess volume(double t, double p) const noexcept {
    int k = 0;
    double wp = 0.0;
    if (!isobar_of(p, k, wp)) return {false, kNaN, kNaN};
    const double x = (t - t0_) / dt_;
    if (!(x >= 0.0 && x <= kTemperatures)) return {false, kNaN, kNaN};
    int j = static_cast<int>(x);
    if (j >= kTemperatures) j = kTemperatures - 1;
    if (!covered(k, j)) return {false, kNaN, kNaN};
    const double lnv = (1.0 - wp) * cubic(k, j, kLnV, x - j) + wp * cubic(k + 1, j, kLnV, x - j);
    return {true, t, std::exp(lnv)};
  }

  // The temperature at which the value of q (energy, enthalpy or entropy) on the isobar p is
  // target, and the volume there. Fails where the value is outside the covered nodes' or not
  // rising along the interpolated isobar between the nodes that bracket it.
  Guess at_value(Q q, double p, double target) const noexcept {
    const int f = q == Q::energy ? kU : q == Q::enthalpy ? kH : q == Q::entropy ? kS : -1;
    int k = 0;
    double wp = 0.0;
    if (f < 0 || !isobar_of(p, k, wp)) return {false, kNaN, kNaN};
    auto at_node = [&](int j) {
      return (1.0 - wp) * node_[k][j][f] + wp * node_[k + 1][j][f];
    };
    // The interpolated isobar's values rise with t: bisection on the nodes.
    int lo = 0;
    int hi = kTemperatures;
    if (!(target >= at_node(lo) && target <= at_node(hi))) return {false, kNaN, kNaN};
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (at_node(mid) <= target) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    if (!covered(k, lo)) return {false, kNaN, kNaN};
    const double qa = at_node(lo);
    const double qb = at_node(lo + 1);
    if (!(qb > qa)) return {false, kNaN, kNaN};
    // The cubic's root in the interval: Newton from the chord's, kept inside.
    auto g = [&](double s) {
      return (1.0 - wp) * cubic(k, lo, f, s) + wp * cubic(k + 1, lo, f, s) - target;
    };
    auto dg = [&](double s) {
      return (1.0 - wp) * cubic_slope(k, lo, f, s) + wp * cubic_slope(k + 1, lo, f, s);
    };
    double s = (target - qa) / (qb - qa);
    for (int i = 0; i < 3; ++i) {
      const double d = dg(s);
      if (!(d > 0.0)) break;
      const double next = s - g(s) / d;
      if (!(next >= 0.0 && next <= 1.0)) break;
      s = next;
    }
    const double lnv = (1.0 - wp) * cubic(k, lo, kLnV, s) + wp * cubic(k + 1, lo, kLnV, s);
    return {true, t0_ + (lo + s) * dt_, std::exp(lnv)};
  }

 private:
  IsobarTable() {
    const CriticalPoint cp = E::critical_point();
    t0_ = min_temperature<E>();
    dt_ = (max_temperature<E>() - t0_) / kTemperatures;
    // The lowest isobar just above the critical pressure: on it the critical point's infinite
    // compressibility would stall the volume's Newton steps.
    lnp0_ = std::log(cp.p * (1.0 + 1e-3));
    dlnp_ = (std::log(max_pressure<E>()) - lnp0_) / kPressures;
    for (int k = 0; k <= kPressures; ++k) fill_isobar(k, std::exp(lnp0_ + k * dlnp_), cp);
  }

  // One isobar from the hottest node down: each node's volume by Newton in ln v from the node
  // above's moved along the isobar (dv/dt = -Z12/Z22), the bracketed solve where that does not
  // settle on a stable state.
  void fill_isobar(int k, double p, const CriticalPoint& cp) {
    Work<E> w;
    double v_seed = kNaN;
    for (int j = kTemperatures; j >= 0; --j) {
      const double t = t0_ + j * dt_;
      Point at{};
      bool ok = false;
      if (v_seed > 0.0 && std::isfinite(v_seed)) {
        double y = std::log(v_seed);
        for (int i = 0; i < 12 && !ok; ++i) {
          at = w.at(t, std::exp(y));
          if (!mechanically_stable(at.z)) break;
          const double step = (value(Q::pressure, at) - p) / (-d_dv(Q::pressure, at) * at.v);
          if (!std::isfinite(step) || std::fabs(step) > 0.3) break;
          y += step;
          ok = std::fabs(step) < 1e-12;
        }
      }
      if (!ok) {
        const BranchVolume<E> b =
            volume_on_side(w, t, p, t < cp.t ? Side::liquid : Side::supercritical, kNaN);
        ok = b.ok;
        at = b.point;
      }
      ok_[k][j] = ok && mechanically_stable(at.z);
      double* n = node_[k][j];
      if (!ok_[k][j]) {
        v_seed = kNaN;
        for (int i = 0; i < 2 * kFields; ++i) n[i] = kNaN;
        continue;
      }
      const double dvdt = -at.z.Z12 / at.z.Z22;
      n[kLnV] = std::log(at.v);
      n[kU] = value(Q::energy, at);
      n[kH] = value(Q::enthalpy, at);
      n[kS] = value(Q::entropy, at);
      n[kFields + kLnV] = dvdt / at.v;
      n[kFields + kU] = d_dt_at_p(Q::energy, at);
      n[kFields + kH] = d_dt_at_p(Q::enthalpy, at);
      n[kFields + kS] = d_dt_at_p(Q::entropy, at);
      const double predicted = at.v - dvdt * dt_;
      v_seed = predicted > 0.5 * at.v && predicted < 2.0 * at.v ? predicted : at.v;
    }
  }

  bool isobar_of(double p, int& k, double& wp) const noexcept {
    const double x = (std::log(p) - lnp0_) / dlnp_;
    if (!(x >= 0.0 && x <= kPressures)) return false;
    k = static_cast<int>(x);
    if (k >= kPressures) k = kPressures - 1;
    wp = x - k;
    return true;
  }
  bool covered(int k, int j) const noexcept {
    return ok_[k][j] && ok_[k][j + 1] && ok_[k + 1][j] && ok_[k + 1][j + 1];
  }
  // Hermite's cubic of field f on isobar k between nodes j and j + 1, at s in [0, 1].
  double cubic(int k, int j, int f, double s) const noexcept {
    const double* a = node_[k][j];
    const double* b = node_[k][j + 1];
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2.0 * s3 - 3.0 * s2 + 1.0) * a[f] + (s3 - 2.0 * s2 + s) * dt_ * a[kFields + f] +
           (-2.0 * s3 + 3.0 * s2) * b[f] + (s3 - s2) * dt_ * b[kFields + f];
  }
  double cubic_slope(int k, int j, int f, double s) const noexcept {
    const double* a = node_[k][j];
    const double* b = node_[k][j + 1];
    const double s2 = s * s;
    return (6.0 * s2 - 6.0 * s) * a[f] + (3.0 * s2 - 4.0 * s + 1.0) * dt_ * a[kFields + f] +
           (-6.0 * s2 + 6.0 * s) * b[f] + (3.0 * s2 - 2.0 * s) * dt_ * b[kFields + f];
  }

  double t0_, dt_, lnp0_, dlnp_;
  double node_[kPressures + 1][kTemperatures + 1][2 * kFields];
  bool ok_[kPressures + 1][kTemperatures + 1];
};

// ---------------------------------------------------------------------------------------------
// Pressure and temperature.
template <EquationOfState E>
Outcome flash_pressure_temperature(Job<E>& job) {
  const double p = job.x1;
  const double t = job.x2;
  const CriticalPoint cp = E::critical_point();
  bool multiple = false;
  Side side = Side::supercritical;
  if (t < cp.t) {
    const auto s = SatTable<E>::instance().at(t);
    const double lnp = std::log(p);
    using T = SatTable<E>;
    if (s.ok && lnp > s.f[T::kLnP] + s.dev[T::kLnP]) {
      side = Side::liquid;
    } else if (s.ok && lnp < s.f[T::kLnP] - s.dev[T::kLnP]) {
      side = Side::vapour;
    } else {
      SaturatedStates sat{};
      if (!exact_saturation_at_t(job.work, t, sat)) {
        return no_state(Kind::no_convergence, "no saturated states at the given temperature");
      }
      // On the line itself (to the resolution of the saturation pressure, kOnTheLine) both
      // saturated phases and every mixture of them have the given pressure and temperature: the
      // liquid is returned, and the flag says so.
      constexpr double kOnTheLine = 1e-9;
      multiple = std::fabs(p - sat.p) <= kOnTheLine * sat.p;
      side = p >= sat.p || multiple ? Side::liquid : Side::vapour;
    }
    if (job.phase == Phase::liquid) side = Side::liquid;
    if (job.phase == Phase::vapour) side = Side::vapour;
  }
  const char* side_name = side == Side::liquid   ? "liquid"
                          : side == Side::vapour ? "vapour"
                                                 : "supercritical";
  job.work.note(text("the %s volume on the isotherm", side_name));
  // A start the Newton polish settles in a few steps: above the critical pressure the isobar
  // table's volume. Below it, from the saturated state of the side at t (or, hotter than the
  // critical point, the table's lowest isobar) toward the state: a liquid's ln v nearly linear in
  // p up to the table's lowest isobar, a vapour's or gas's volume the ideal gas's corrected by a
  // term in proportion to the pressure (a second virial coefficient's). Only where the state of
  // the side is the stable one (the liquid above the saturation pressure, the vapour below it, by
  // the table's margin): a forced phase's check also passes the stable state of the other phase,
  // which the search on the side would not return. There a state the check accepts is the one the
  // search on the side finds, since a pressure and temperature have one stable state; any other
  // outcome leaves it to that search.
  using T = SatTable<E>;
  const IsobarTable<E>& isobars = IsobarTable<E>::instance();
  const double p0 = isobars.min_pressure();
  const double ideal = E::gas_constant() * kelvin(t) / p;
  double v_start = kNaN;
  if (side != Side::vapour && p >= p0) {
    const auto g = isobars.volume(t, p);
    if (g.ok) v_start = g.v;
  } else if (side == Side::liquid) {
    const auto s = T::instance().at(t);
    const auto g = isobars.volume(t, p0);
    const double p_s = std::exp(s.f[T::kLnP]);
    if (s.ok && g.ok && std::log(p) > s.f[T::kLnP] + s.dev[T::kLnP]) {
      const double ln_vl = std::log(s.f[T::kVl]);
      v_start = std::exp(ln_vl + (std::log(g.v) - ln_vl) * ((p - p_s) / (p0 - p_s)));
    }
  } else if (side == Side::vapour) {
    const auto s = T::instance().at(t);
    const double p_s = std::exp(s.f[T::kLnP]);
    if (s.ok && std::log(p) < s.f[T::kLnP] - s.dev[T::kLnP]) {
      const double z_s = p_s * s.f[T::kVv] / (E::gas_constant() * kelvin(t));
      v_start = ideal * (1.0 + (z_s - 1.0) * (p / p_s));
    }
  } else {
    const auto g = isobars.volume(t, p0);
    if (g.ok) {
      const double z0 = p0 * g.v / (E::gas_constant() * kelvin(t));
      v_start = ideal * (1.0 + (z0 - 1.0) * (p / p0));
    }
  }
  // The polish stops once the pressure meets its tolerance, which near the critical point, where
  // the fluid is very compressible, leaves the volume less settled than the search on the side
  // does (to kSettledLnV in ln v): a state whose remaining Newton step in ln v is larger is left
  // to that search.
  constexpr double kSettledLnV = 1e-11;
  if (v_start > 0.0 && std::isfinite(v_start)) {
    Accepted<E> a = accept_valid_only(job, t, v_start, job.demand(), kDirectSteps);
    const Outcome& o = a.outcome;
    if (a.valid && std::fabs((-o.z.Z2 - p) / (o.z.Z22 * o.v)) <= kSettledLnV) {
      a.outcome.multiple_states = multiple;
      return a.outcome;
    }
  }
  const BranchVolume<E> b = volume_on_side(job.work, t, p, side, kNaN);
  if (!b.ok) {
    return no_state(Kind::no_convergence,
                    text("no %s state of the isotherm has the given pressure", side_name));
  }
  Accepted<E> a = accept(job, t, b.point.v, job.demand());
  if (!a.valid) {
    if (a.outcome.kind == Kind::out_of_range) return a.outcome;
    return no_state(Kind::no_convergence, text("the %s root did not check", side_name));
  }
  a.outcome.multiple_states = multiple;
  return a.outcome;
}

// ---------------------------------------------------------------------------------------------
// A temperature with an energy, enthalpy or entropy: roots in ln v along the isotherm.
//
// The given value is not always monotone along the isotherm: the enthalpy of the compressed
// liquid and of the supercritical fluid falls with pressure where T (dv/dT)_p > v and rises
// beyond, the entropy of the liquid rises with pressure below its density maximum, the energy
// likewise. Each branch therefore is cut at the zero of the value's slope, where it has one, into
// pieces on which the value is monotone; the roots are sought in the order of rising pressure.
template <EquationOfState E>
struct IsothermPiece {
  double ya, yb;  // ln v, ya > yb: from the lower pressure to the higher
  Point a, b;
};

// The volume of the state at the highest pressure of the range along the isotherms, built once:
// ln v at kNodes + 1 temperatures equally spaced over the range (the liquid's branch below the
// critical temperature, the supercritical one above; at that pressure they are one smooth
// surface), interpolated linearly in t. A node whose volume the search does not find (this
// library's liquid beyond its spurious pressure maximum) is NaN, and so is every interpolation
// that uses it. The interpolated volume is a guess only: whoever uses it evaluates it.
template <EquationOfState E>
class TopVolumes {
 public:
  static constexpr int kNodes = 160;

  static const TopVolumes& instance() {
    static const TopVolumes table;
    return table;
  }

  double ln_v(double t) const noexcept {
    const double x = (t - t0_) / dt_;
    if (!(x >= 0.0 && x <= kNodes)) return kNaN;
    int k = static_cast<int>(x);
    if (k >= kNodes) k = kNodes - 1;
    const double w = x - k;
    return node_[k] + w * (node_[k + 1] - node_[k]);
  }

 private:
  TopVolumes() {
    t0_ = min_temperature<E>();
    dt_ = (max_temperature<E>() - t0_) / kNodes;
    const double t_c = E::critical_point().t;
    for (int k = 0; k <= kNodes; ++k) {
      const double t = k == kNodes ? max_temperature<E>() : t0_ + k * dt_;
      Work<E> w;
      const Side side = t < t_c ? Side::liquid : Side::supercritical;
      const BranchVolume<E> b = volume_on_side(w, t, max_pressure<E>(), side, kNaN);
      node_[k] = b.ok ? std::log(b.point.v) : kNaN;
    }
  }

  double t0_, dt_;
  double node_[kNodes + 1];
};

// The residual below which near_root_in_bracket hands on its Newton step, relative to the given
// value (floored as the polish floors its tolerance): the residual after the step, of the order
// of its square, lies far inside the polish's tolerance (a part in 1e6 of the given value) for
// any but a sharply bent value; where it does not, the polish takes a step more.
inline constexpr double kNearRoot = 1e-5;

// The tabulated volume at the highest pressure is made this much smaller in ln v, so that the
// point evaluated there lies beyond that pressure (the interpolation is good to 4e-5 on either
// equation), and no farther than needed.
inline constexpr double kBeyondTop = 5e-4;
// A root within this (relative) below the highest pressure is left to the pieces: whether the
// state found lies inside the range is theirs to tell, with the volume at that pressure solved.
inline constexpr double kBelowTop = 1e-6;

// Whether a forced phase's metastable try on the isotherm t below the critical temperature can
// find a state, once the search found no stable single-phase state. The try accepts a metastable
// state of the phase asked for or a stable state of either phase: a value outside the ranges of
// the metastable piece and of the stable liquid (metastable_bounds.h), and outside the stable
// vapour's, has none. The stable vapour's value rises from the saturated vapour's toward zero
// pressure; its energy and enthalpy end there at the dilute gas's, within far less than the
// margin of their values at 1 Pa (one evaluation), its entropy grows without end.
template <EquationOfState E>
bool metastable_possible_on_isotherm(Work<E>& w, bool vapour, Q q, double t, double target,
                                     const SaturatedStates& sat) {
  using Bounds = MetastableBounds<E>;
  const Bounds& bounds = Bounds::instance();
  auto inside = [&](typename Bounds::Piece piece) {
    const typename Bounds::Range r = bounds.on_isotherm(piece, q, t);
    return target >= r.lo && target <= r.hi;
  };
  if (inside(vapour ? Bounds::kMetastableVapour : Bounds::kMetastableLiquid)) return true;
  if (inside(Bounds::kStableLiquid)) return true;
  const double ql = sat_value(q, sat, false);
  const double qv = sat_value(q, sat, true);
  const double margin = Bounds::kEndMargin * (std::fabs(ql) + std::fabs(qv - ql));
  if (target < qv - margin) return false;
  if (q != Q::energy && q != Q::enthalpy) return true;
  const Point dilute = w.at(t, E::gas_constant() * kelvin(t) / kFloorPressure);
  const double q_dilute = value(q, dilute);
  return !(target > q_dilute + margin + Bounds::kEndMargin * std::fabs(q_dilute));
}

template <EquationOfState E>
Outcome flash_temperature_value(Job<E>& job) {
  const double t = job.x1;
  const double target = job.x2;
  const Q q = job.info.q2;
  Work<E>& w = job.work;
  const CriticalPoint cp = E::critical_point();
  using T = SatTable<E>;

  auto f_at = [&](const Point& p) { return value(q, p) - target; };
  // The pieces of a branch from (low pressure end la) to (high pressure end hb).
  auto pieces_of = [&](const Point& la, const Point& hb, IsothermPiece<E>* out) {
    const double sa = d_dv(q, la);
    const double sb = d_dv(q, hb);
    if ((sa > 0.0) == (sb > 0.0)) {
      out[0] = {std::log(la.v), std::log(hb.v), la, hb};
      return 1;
    }
    Point e{};
    auto g = [&](double y, double& gy) {
      e = w.at(t, std::exp(y));
      gy = d_dv(q, e);
      return std::isfinite(gy);
    };
    const Root r = bracketed_secant(g, std::log(hb.v), sb, std::log(la.v), sa, 1e-10);
    if (!r.found) {
      out[0] = {std::log(la.v), std::log(hb.v), la, hb};
      return 1;
    }
    const Point m = w.at(t, std::exp(r.y));
    out[0] = {std::log(la.v), r.y, la, m};
    out[1] = {r.y, std::log(hb.v), m, hb};
    return 2;
  };
  auto root_in = [&](const IsothermPiece<E>& piece, double& v) {
    const double fa = f_at(piece.a);
    const double fb = f_at(piece.b);
    if ((fa > 0.0) == (fb > 0.0) && fa != 0.0 && fb != 0.0) return false;
    Point last{};
    auto eval = [&](double y, double& f, double& df) {
      last = w.at(t, std::exp(y));
      f = f_at(last);
      df = d_dv(q, last) * last.v;
      return std::isfinite(f);
    };
    const Root r = bracketed_newton(eval, piece.ya, fa, piece.yb, fb, kNaN, 1e-12);
    if (!r.found) return false;
    v = std::exp(r.y);
    return true;
  };
  // A root between a near end (the branch's lowest pressure) and a far end where f has the other
  // sign, as a start for the polish: bracketed Newton from the step of the end whose value is
  // nearer the given one. The energy and enthalpy of a gas depart from the ideal gas's linearly
  // in the density, its entropy linearly in ln v: the steps are taken in those, so that the first
  // one from the low-pressure end lands near the root. A liquid's volumes span a few per cent:
  // either serves there.
  auto root_from_near_end = [&](const Point& near, const Point& far, double& v) {
    const double fa = f_at(near);
    const double fb = f_at(far);
    if ((fa > 0.0) == (fb > 0.0) && fa != 0.0 && fb != 0.0) return false;
    const bool in_density = q != Q::entropy;
    auto y_of = [&](double x) { return in_density ? 1.0 / x : std::log(x); };
    auto slope = [&](const Point& p) {
      return in_density ? -d_dv(q, p) * p.v * p.v : d_dv(q, p) * p.v;
    };
    auto eval = [&](double y, double& f, double& df) {
      const Point at = w.at(t, in_density ? 1.0 / y : std::exp(y));
      f = f_at(at);
      df = slope(at);
      return std::isfinite(f);
    };
    const double ya = y_of(near.v);
    const double yb = y_of(far.v);
    // A root by the saturated vapour or by the highest pressure is nearer the far end's step.
    const double y0 = std::fabs(fa) <= std::fabs(fb) ? ya - fa / slope(near) : yb - fb / slope(far);
    const double floor = q == Q::entropy ? kEntropyFloor : kEnergyFloor;
    const double near_value = kNearRoot * std::fmax(std::fabs(target), floor);
    const Root r = near_root_in_bracket(eval, ya, fa, yb, fb, y0, near_value);
    if (!r.found) return false;
    v = in_density ? 1.0 / r.y : std::exp(r.y);
    return true;
  };
  // The polish starts from near the root (near_root_in_bracket): a state it reaches outside the
  // bracket, or none, sends the search back to the root resolved in full.
  auto between = [](double v, const Point& a, const Point& b) {
    return v > std::fmin(a.v, b.v) && v < std::fmax(a.v, b.v);
  };
  // The roots of a branch between its low-pressure end la and a point hi just beyond the highest
  // pressure (the tabulated volume there). The value is monotone from la there or turns once
  // (the pieces): where f has the other sign at hi than at la it changes sign exactly once
  // between (1, the root in v). Where f has the same sign at both ends and the value is monotone
  // (its slope of one sign at both ends), or leaves zero behind from la on (then it turns, and
  // comes back to hi without reaching zero), there is none (0). Otherwise (no root, or one on
  // each piece) -1: the pieces decide.
  auto single_root = [&](const Point& la, Point& hi, double& v) {
    const double ln_top = TopVolumes<E>::instance().ln_v(t);
    if (!std::isfinite(ln_top)) return -1;
    hi = w.at(t, std::exp(ln_top - kBeyondTop));
    if (!mechanically_stable(hi.z) || !(value(Q::pressure, hi) >= max_pressure<E>())) return -1;
    const double fa = f_at(la);
    const double fb = f_at(hi);
    if ((fa > 0.0 && fb < 0.0) || (fa < 0.0 && fb > 0.0)) {
      return root_from_near_end(la, hi, v) ? 1 : -1;
    }
    const double sa = d_dv(q, la);
    const double sb = d_dv(q, hi);
    const bool same_f = (fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0);
    const bool same_slope = (sa > 0.0 && sb > 0.0) || (sa < 0.0 && sb < 0.0);
    // Along rising pressure v falls: the value moves from la as -sa does.
    const bool leaves_zero = (fa > 0.0 && sa < 0.0) || (fa < 0.0 && sa > 0.0);
    return same_f && (same_slope || leaves_zero) ? 0 : -1;
  };
  // The first state of a branch from la without the pieces, where that is provably what they
  // give: 1 the single root, below the highest pressure, and no second state to flag (answer
  // set); 0 no root up to the highest pressure; -1 for the pieces to decide (a root at the
  // highest pressure, or one that does not check, among others).
  auto first_state_direct = [&](const Point& la, Outcome& answer) {
    Point hi{};
    double v = 0.0;
    const int roots = single_root(la, hi, v);
    if (roots != 1) return roots;
    const Accepted<E> a = accept_valid_only(job, t, v, PhaseDemand::stable, kPolishSteps);
    if (!a.valid || !between(a.outcome.v, la, hi) ||
        !(-a.outcome.z.Z2 < max_pressure<E>() * (1.0 - kBelowTop))) {
      return -1;
    }
    answer = a.outcome;
    return 1;
  };
  // Whether the branch from la has a state besides one found at a lower pressure (the mixture
  // whose value a compressed liquid shares): 1 yes (the single root lies below the highest
  // pressure), 0 no, -1 for the pieces to decide. Only the flag depends on it: the root is not
  // polished.
  auto second_state_direct = [&](const Point& la) {
    Point hi{};
    double v = 0.0;
    const int roots = single_root(la, hi, v);
    if (roots != 1) return roots;
    const double p = value(Q::pressure, w.at(t, v));
    if (p < max_pressure<E>() * (1.0 - kBelowTop)) return 1;
    if (p > max_pressure<E>() * (1.0 + kBelowTop)) return 0;
    return -1;
  };
  auto has_root = [&](const IsothermPiece<E>& piece) {
    const double fa = f_at(piece.a);
    const double fb = f_at(piece.b);
    return !((fa > 0.0) == (fb > 0.0) && fa != 0.0 && fb != 0.0);
  };
  // Along the pieces of an isotherm in order: the first root the equation accepts is the answer,
  // a root on a later piece a second stable state with the same given values.
  auto take_first_state = [&](const IsothermPiece<E>* pieces, int n, bool& found,
                              Outcome& answer) {
    for (int i = 0; i < n; ++i) {
      if (found) {
        if (has_root(pieces[i])) answer.multiple_states = true;
        continue;
      }
      double v = 0.0;
      if (!root_in(pieces[i], v)) continue;
      Accepted<E> a = accept_valid_only(job, t, v, PhaseDemand::stable, kPolishSteps);
      if (a.valid) {
        answer = a.outcome;
        found = true;
      }
    }
  };

  // The tabulated volume at the highest pressure as the start of the volume solved there.
  auto top_seed = [&] { return std::exp(TopVolumes<E>::instance().ln_v(t)); };
  auto not_reached = [&] {
    return no_state(Kind::out_of_range,
                    text("the %s %.12g is not reached on the isotherm between 1 Pa and %.6g MPa",
                         quantity_name(q), target, max_pressure<E>() * 1e-6));
  };
  const double floor_v = E::gas_constant() * kelvin(t) / kFloorPressure;
  if (t >= cp.t) {
    const Point la = w.at(t, floor_v);
    Outcome direct{};
    const int direct_roots = first_state_direct(la, direct);
    if (direct_roots == 1) return direct;
    if (direct_roots == 0) return not_reached();
    w.note("the supercritical isotherm from 1 Pa to the highest pressure");
    const BranchVolume<E> top =
        volume_on_side(w, t, max_pressure<E>(), Side::supercritical, top_seed());
    if (!top.ok) return no_state(Kind::no_convergence, "no state of the isotherm at 100 MPa");
    IsothermPiece<E> pieces[2];
    const int n = pieces_of(la, top.point, pieces);
    bool found = false;
    Outcome answer{};
    take_first_state(pieces, n, found, answer);
    if (found) return answer;
    return not_reached();
  }

  // Below the critical temperature: which side of the saturation, from the table where clear.
  const auto s = T::instance().at(t);
  const double table_t_c = T::instance().t_c();
  if (!s.ok) return no_state(Kind::no_convergence, "no saturated states at the given temperature");
  const int fl = T::field(q, false);
  const int fv = T::field(q, true);
  double ql = s.f[fl];
  double qv = s.f[fv];
  double vl = s.f[T::kVl];
  double vv = s.f[T::kVv];
  SaturatedStates sat{};
  bool have_sat = false;
  const bool near = std::fabs(target - ql) <= s.dev[fl] || std::fabs(target - qv) <= s.dev[fv] ||
                    (target >= ql && target <= qv) || t > table_t_c - kExactNearCritical;
  if (near || job.phase != Phase::automatic) {
    if (!exact_saturation_at_t(w, t, sat)) {
      return no_state(Kind::no_convergence, "no saturated states at the given temperature");
    }
    have_sat = true;
    ql = sat_value(q, sat, false);
    qv = sat_value(q, sat, true);
    vl = sat.v_liquid;
    vv = sat.v_vapour;
  }

  bool found = false;
  Outcome answer{};
  // Two passes at most: by the table's saturated states, then (when the first finds nothing that
  // checks) by the exact ones.
  for (int pass = 0; pass < 2 && !found; ++pass) {
    if (pass == 1) {
      if (have_sat) break;
      if (!exact_saturation_at_t(w, t, sat)) break;
      have_sat = true;
      ql = sat_value(q, sat, false);
      qv = sat_value(q, sat, true);
      vl = sat.v_liquid;
      vv = sat.v_vapour;
    }
    // A forced phase looks on its own branch only (the mixture is no state of one phase): the
    // way to the compressed liquid whose enthalpy a wet mixture at its temperature shares.
    const bool look_vapour = job.phase != Phase::liquid;
    const bool look_mixture = job.phase == Phase::automatic;
    const bool look_liquid = job.phase != Phase::vapour;
    // 1. The vapour, lowest pressures: the value rises from the saturated vapour toward 1 Pa.
    if (look_vapour && target > qv) {
      w.note("the vapour isotherm");
      const Point a = w.at(t, floor_v);
      const Point b = w.at(t, vv);
      double v = 0.0;
      if (root_from_near_end(a, b, v)) {
        Accepted<E> acc = accept_valid_only(job, t, v, PhaseDemand::stable, kPolishSteps);
        const IsothermPiece<E> piece{std::log(floor_v), std::log(vv), a, b};
        if ((!acc.valid || !between(acc.outcome.v, a, b)) && root_in(piece, v)) {
          acc = accept_valid_only(job, t, v, PhaseDemand::stable, kPolishSteps);
        }
        if (acc.valid) {
          answer = acc.outcome;
          found = true;
        }
      }
    }
    // 2. The mixture at the saturation pressure.
    if (look_mixture && !found && have_sat && target >= ql && target <= qv) {
      const double x = (target - ql) / (qv - ql);
      answer = two_phase_outcome(sat, x);
      found = true;
    }
    // 3. The compressed liquid, from the saturated liquid to 100 MPa.
    if (look_liquid && target <= qv) {
      w.note("the liquid isotherm up to the highest pressure");
      const Point la = w.at(t, vl);
      bool decided = false;
      if (!found) {
        const int roots = first_state_direct(la, answer);
        decided = roots >= 0;
        found = roots == 1;
      } else {
        const int second = second_state_direct(la);
        decided = second >= 0;
        if (second == 1) answer.multiple_states = true;
      }
      if (!decided) {
        const BranchVolume<E> top =
            volume_on_side(w, t, max_pressure<E>(), Side::liquid, top_seed());
        if (top.ok) {
          IsothermPiece<E> pieces[2];
          const int n = pieces_of(la, top.point, pieces);
          take_first_state(pieces, n, found, answer);
        }
      }
    }
    // 4. A vapour's enthalpy met again by the compressed liquid: (dh/dP)_T = v (1 - alpha T)
    //    turns positive in the dense liquid, and in a range that reaches far enough in pressure
    //    (the 2017 equation's 1200 MPa; near its critical temperature from about 1 GPa) the
    //    liquid's enthalpy climbs back above the saturated vapour's. The vapour, of lower
    //    pressure, stays the answer; the other state is noted. The energy and entropy of the
    //    liquid stay below the saturated vapour's.
    if (look_liquid && found && answer.kind == Kind::single_phase && q == Q::enthalpy &&
        target > qv && !answer.multiple_states && max_pressure<E>() > kMaxPressure) {
      // The liquid's enthalpy at the highest pressure against the given one: from the ends of
      // the liquid's branch where they tell it, else from the state at that pressure.
      const int second = second_state_direct(w.at(t, vl));
      if (second == 1) answer.multiple_states = true;
      if (second < 0) {
        const BranchVolume<E> top =
            volume_on_side(w, t, max_pressure<E>(), Side::liquid, top_seed());
        if (top.ok && f_at(top.point) >= 0.0) answer.multiple_states = true;
      }
    }
  }
  const bool on_branch_asked = found && answer.kind == Kind::single_phase &&
                               ((job.phase == Phase::liquid && answer.v < vl * 1.5) ||
                                (job.phase == Phase::vapour && answer.v > vv * 0.5));
  if (job.phase != Phase::automatic && !on_branch_asked && have_sat) {
    const bool vapour = job.phase == Phase::vapour;
    if (!(found && answer.kind == Kind::single_phase) &&
        !metastable_possible_on_isotherm(w, vapour, q, t, target, sat)) {
      w.note(vapour ? "a metastable vapour from the saturated vapour"
                    : "a metastable liquid from the saturated liquid");
      return no_state(Kind::no_convergence, "no state of the phase asked for has the given values");
    }
    Accepted<E> m = metastable_on_branch(job, sat);
    if (m.valid) return m.outcome;
    if (found && answer.kind == Kind::single_phase) return answer;
    return no_state(Kind::no_convergence, "no state of the phase asked for has the given values");
  }
  if (found) return answer;
  return not_reached();
}

// ---------------------------------------------------------------------------------------------
// A volume with a pressure, energy, enthalpy or entropy: roots in t along the isochore.
//
// On the isochore the energy, enthalpy and entropy rise with temperature everywhere, through the
// mixture as well; the pressure rises too, except in the liquid below its density maximum, where
// it falls. The isochore leaves the two-phase dome at t_b (the temperature whose saturated volume
// is the given one); a liquid isochore lighter than the saturated liquid at the triple point but
// denser than at the density maximum has a second piece of liquid below the dome, up to t_a.
template <EquationOfState E>
Outcome flash_volume_value(Job<E>& job) {
  const bool volume_first = job.info.q1 == Q::volume;
  const double v = volume_first ? job.x1 : job.x2;
  const double target = volume_first ? job.x2 : job.x1;
  const Q q = volume_first ? job.info.q2 : job.info.q1;
  Work<E>& w = job.work;
  const CriticalPoint cp = E::critical_point();
  using T = SatTable<E>;
  const T& table = T::instance();
  const int N = T::kIntervals;

  // The dome on the isochore, by the table.
  double t_a = kNaN;
  double t_b = kNaN;
  if (v >= cp.v) {
    t_b = table.invert(T::kVv, v, 0, N);
    if (!std::isnan(t_b)) t_a = table.t_min();
  } else {
    const int kmin = table.liquid_volume_minimum();
    if (v >= table.node(kmin, T::kVl)) {
      t_b = table.invert(T::kVl, v, 0, kmin);
      t_a = v <= table.node(N, T::kVl) ? table.invert(T::kVl, v, kmin, N) : table.t_min();
    }
  }
  const bool dome = !std::isnan(t_b);
  auto f_at = [&](const Point& p) { return value(q, p) - target; };
  Point last{};
  auto eval = [&](double y, double& f, double& df) {
    last = w.at(y, v);
    f = f_at(last);
    df = d_dt(q, last);
    return std::isfinite(f);
  };
  // The root between two points already evaluated: Newton from the first (the end the caller
  // expects nearer the root), not from the midpoint.
  auto solve_between = [&](const Point& a, const Point& b, double& t) {
    const Root r = bracketed_newton(eval, a.t, f_at(a), b.t, f_at(b), a.t, 1e-9);
    if (!r.found) return false;
    t = r.y;
    return true;
  };

  // Newton steps in t up the isochore from the point lo (its value at or below the given one) on
  // the single-phase piece [lo.t, max]. Their errors fall quadratically, e' = c e^2, and the
  // steps show c: the point the latest step reaches is off by about step^3 / (step before)^2.
  // Settled once that is below kIsochoreSettled (or the step itself is): the polish's first step
  // then meets its tolerance with a residual far below it, and its result is the root's to the
  // last bits. Not settled where a step leaves the piece or the value is not usable.
  constexpr double kIsochoreSettled = 1e-6;  // K
  constexpr double kDirectTop = 1e-3;        // K
  constexpr int kIsochoreSteps = 12;
  struct Direct {
    bool settled;
    double t;       // settled: the polish's start
    Point below;    // the latest point at or below the given value: the search's low end
    bool over_top;  // a step went to within kDirectTop of the top of the range or beyond
  };
  double t_piece = kNaN;  // the low end of the piece the search takes
  auto on_piece = [&](double t) {
    return t >= t_piece && t <= max_temperature<E>() - kDirectTop;
  };
  auto newton_up_isochore = [&](const Point& lo) -> Direct {
    t_piece = lo.t;
    Point at = lo;
    Point below = lo;
    double before = kNaN;
    for (int i = 0; i < kIsochoreSteps; ++i) {
      const double slope = d_dt(q, at);
      const double step = std::fabs(f_at(at) / slope);
      if (!(slope > 0.0) || !std::isfinite(step)) break;
      const double next = at.t - f_at(at) / slope;
      if (!on_piece(next)) return {false, kNaN, below, next > t_piece};
      const bool converging = step < 0.5 * before;
      if (step <= kIsochoreSettled ||
          (converging && step * step * step <= kIsochoreSettled * before * before)) {
        return {true, next, below, false};
      }
      before = step;
      at = w.at(next, v);
      if (f_at(at) <= 0.0) below = at;
    }
    return {false, kNaN, below, false};
  };

  // The mixture: pressure given, by the saturation at that pressure; otherwise the temperature at
  // which the mixture of volume v has the given value, by secant steps on exact saturations from
  // the table's nodes that bracket it, or where they do not decide, from the table's estimate.
  // The given value lies below the mixture's at the low end of the dome, so below every value of
  // the isochore from there up (energy, enthalpy and entropy rise with t along it). So does a
  // pressure below the triple point's: the mixture's pressure is the saturation pressure, and
  // above the dome's edge (at or above the liquid's density maximum on a liquid isochore) the
  // pressure rises with t from the saturation pressure there.
  bool below_dome =
      q == Q::pressure && target < std::exp(table.node(N, T::kLnP)) * (1.0 - 1e-9);
  auto mixture = [&](Outcome& out) {
    if (!dome) return false;
    if (q == Q::pressure) {
      if (!(target < cp.p)) return false;
      const SaturatedStates sat = saturation_at_pressure_polished<E>(target);
      w.note("the saturation at the given pressure");
      if (sat.status != SaturationStatus::ok) return false;
      if (!(v >= sat.v_liquid && v <= sat.v_vapour)) return false;
      out = two_phase_outcome(sat, (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid));
      return true;
    }
    w.note("the mixture along the saturation line");
    SaturatedStates sat{};
    auto g = [&](double t, double& gt) {
      sat = E::saturation_at_temperature(t);
      if (sat.status != SaturationStatus::ok) return false;
      const double x = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
      const double ql = sat_value(q, sat, false);
      gt = ql + x * (sat_value(q, sat, true) - ql) - target;
      return true;
    };
    // The table's estimate, by bisection on the interpolated mixture.
    auto g_table = [&](double t) {
      const auto s = table.at(t);
      const double x = (v - s.f[T::kVl]) / (s.f[T::kVv] - s.f[T::kVl]);
      const double ql = s.f[T::field(q, false)];
      return ql + x * (s.f[T::field(q, true)] - ql) - target;
    };
    // Below the mixture's value at the low end of the dome by more than the table's error: no
    // mixture (the value lies below the triple point's along the isochore).
    {
      const auto s_a = table.at(t_a);
      const double g_a = g_table(t_a);
      const double guard = table_guard(s_a.dev[T::field(q, false)] + s_a.dev[T::field(q, true)],
                                       s_a.f[T::field(q, true)]);
      if (s_a.ok && g_a > guard) {
        below_dome = true;
        return false;
      }
    }
    // The short way first: the bracket from the table's nodes, which are the equation's own
    // saturated states (the same values the exact saturation gives there), by bisection on the
    // nodes inside the dome: no exact saturation. Then secant steps in u (smooth up to the
    // critical point) through the latest two points, a bisection where one leaves the bracket;
    // settled once the next step is below 1e-10 K, the latest saturation then the answer's (not
    // formed again). The triple point's node is left out (the mixture there is settled to the
    // saturated states' resolution below), and so is a root beyond the outermost nodes inside the
    // dome or a node whose value is exactly the given one: there the search below.
    auto from_nodes = [&]() {
      if (!table.at(t_a).ok) return false;
      auto node_g = [&](int k, double& gk) {
        const double vl = table.node(k, T::kVl);
        const double vv = table.node(k, T::kVv);
        if (!(v > vl && v < vv)) return false;
        const double x = (v - vl) / (vv - vl);
        const double ql = table.node(k, T::field(q, false));
        gk = ql + x * (table.node(k, T::field(q, true)) - ql) - target;
        return std::isfinite(gk) && gk != 0.0;
      };
      int k_warm = static_cast<int>(std::ceil(table.u_of(t_b) * N));
      int k_cold = t_a <= table.t_min() ? N : static_cast<int>(std::floor(table.u_of(t_a) * N));
      k_cold = std::min(k_cold, N - 1);
      double g_warm = 0.0;
      double g_cold = 0.0;
      if (!(k_warm >= 0 && k_warm < k_cold) || !node_g(k_warm, g_warm)) {
        ++k_warm;
        if (!(k_warm < k_cold) || !node_g(k_warm, g_warm)) return false;
      }
      if (!node_g(k_cold, g_cold)) {
        --k_cold;
        if (!(k_warm < k_cold) || !node_g(k_cold, g_cold)) return false;
      }
      // Along the isochore the mixture's value rises with t: positive at the warm end.
      if (!(g_warm > 0.0 && g_cold < 0.0)) return false;
      while (k_cold - k_warm > 1) {
        const int mid = (k_warm + k_cold) / 2;
        double g_mid = 0.0;
        if (!node_g(mid, g_mid)) return false;
        if (g_mid > 0.0) {
          k_warm = mid;
          g_warm = g_mid;
        } else {
          k_cold = mid;
          g_cold = g_mid;
        }
      }
      double u_pos = static_cast<double>(k_warm) / N;
      double u_neg = static_cast<double>(k_cold) / N;
      // The latest two points, the older first: the nodes, the nearer to the root last.
      const bool warm_nearer = std::fabs(g_warm) < std::fabs(g_cold);
      double u0 = warm_nearer ? u_neg : u_pos;
      double g0 = warm_nearer ? g_cold : g_warm;
      double u1 = warm_nearer ? u_pos : u_neg;
      double g1 = warm_nearer ? g_warm : g_cold;
      auto next_u = [&]() {
        const double u = u1 - g1 * (u1 - u0) / (g1 - g0);
        return (u - u_pos) * (u - u_neg) < 0.0 ? u : 0.5 * (u_pos + u_neg);
      };
      double u = next_u();
      for (int i = 0; i < kRootSteps; ++i) {
        double gu = 0.0;
        if (!g(table.t_of(u), gu)) return false;
        if (gu == 0.0) return true;
        if (gu > 0.0) {
          u_pos = u;
        } else {
          u_neg = u;
        }
        u0 = u1;
        g0 = g1;
        u1 = u;
        g1 = gu;
        const double next = next_u();
        if (std::fabs(table.t_of(next) - table.t_of(u)) <= 1e-10) return true;
        u = next;
      }
      return false;
    };
    if (from_nodes()) {
      const double x = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
      if (x >= 0.0 && x <= 1.0) {
        out = two_phase_outcome(sat, x);
        return true;
      }
    }
    double lo = t_a;
    double hi = t_b;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      if (g_table(mid) < 0.0) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    const double guess = 0.5 * (lo + hi);
    // A bracket of exact values around the estimate, widened until it holds the root; up to the
    // critical temperature, since near it the table's boundary may lie below the true one.
    const double t_top = std::fmin(table.t_c(), t_b + 1.0);
    double step = 1e-3;
    double a = std::fmax(t_a, guess - step);
    double b = std::fmin(t_top, guess + step);
    double ga = 0.0;
    double gb = 0.0;
    if (!g(a, ga) || !g(b, gb)) return false;
    // A mixture at the triple point itself: its value there meets the target to the resolution
    // of the saturated states (two routines that find them agree to about 1e-10).
    const double settled = 1e-9 * std::fabs(target) + 1e-9;
    if (a <= t_a && std::fabs(ga) <= settled) {
      gb = ga = 0.0;
      b = a;
    }
    for (int i = 0; i < 30 && (ga > 0.0) == (gb > 0.0) && ga != 0.0; ++i) {
      step *= 8.0;
      if (ga > 0.0) {
        if (a <= t_a) return false;
        b = a;
        gb = ga;
        a = std::fmax(t_a, guess - step);
        if (!g(a, ga)) return false;
      } else {
        if (b >= t_top) return false;
        a = b;
        ga = gb;
        b = std::fmin(t_top, guess + step);
        if (!g(b, gb)) return false;
      }
    }
    const Root r = bracketed_secant(g, a, ga, b, gb, 1e-10);
    if (!r.found) return false;
    if (sat.t != r.y) {
      sat = E::saturation_at_temperature(r.y);
      if (sat.status != SaturationStatus::ok) return false;
    }
    const double x = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
    if (!(x >= 0.0 && x <= 1.0)) return false;
    out = two_phase_outcome(sat, x);
    return true;
  };

  auto take = [&](double t, Outcome& out) {
    Accepted<E> a = accept(job, t, v, PhaseDemand::stable);
    if (!a.valid) {
      if (a.outcome.kind == Kind::out_of_range) out = a.outcome;
      return false;
    }
    out = a.outcome;
    return true;
  };

  Outcome answer = no_state(Kind::out_of_range, {});
  bool found = false;
  // One pass from the dome's upper boundary t_b_used; true when the answer is final.
  auto pass = [&](double t_b_used) -> bool {
    bool tried_mixture = false;
    // The lowest temperature of the single phase above the dome, and the pressure's minimum on a
    // dense liquid isochore without a dome.
    double t_lo = dome ? t_b_used : min_temperature<E>();
    t_lo = std::fmax(t_lo, min_temperature<E>());
    Point lo = w.at(t_lo, v);
    double t_cold_end = kNaN;  // upper end of the piece below, where the value falls with t
    if (q == Q::pressure && d_dt(q, lo) < 0.0) {
      const Point hi = w.at(max_temperature<E>(), v);
      auto g = [&](double t, double& gt) {
        gt = d_dt(Q::pressure, w.at(t, v));
        return std::isfinite(gt);
      };
      const Root r = bracketed_secant(g, t_lo, d_dt(q, lo), max_temperature<E>(), d_dt(q, hi), 1e-9);
      if (r.found) {
        if (!dome) t_cold_end = r.y;
        t_lo = r.y;
        lo = w.at(t_lo, v);
      }
    }
    if (dome && t_a > min_temperature<E>()) t_cold_end = t_a;

    w.note("the isochore above the dome");
    if (f_at(lo) <= 0.0) {
      // The short way first: Newton steps in t up the isochore from its low end, then the polish
      // from the point the last step reaches. The value rises with t on [t_lo, max], so a state
      // reached on that piece is the one root the search below would find there, and the state
      // at the top of the range is not needed. A step that leaves the piece, or comes within
      // kDirectTop of the top (where the value at the top could round below the given one and
      // the search reports it out of range), leaves it to the search, from the latest point the
      // steps found below the root (a given value above the top's: two points more).
      const Direct direct = newton_up_isochore(lo);
      if (direct.settled) {
        Accepted<E> a = accept_valid_only(job, direct.t, v, PhaseDemand::stable, kPolishSteps);
        if (a.valid && on_piece(a.outcome.t)) {
          answer = a.outcome;
          found = true;
        }
      }
      if (!found) {
        const Point hi = w.at(max_temperature<E>(), v);
        if (f_at(hi) < 0.0) {
          answer = no_state(Kind::out_of_range,
                            text("the %s %.12g is above that at %.6g C on the given volume",
                                 quantity_name(q), target, max_temperature<E>()));
          return true;
        }
        // From the top where a step went there: the value's curve bends up (a step from below
        // overshot), so Newton from above approaches the root from its side.
        double t = 0.0;
        const bool from_top = direct.over_top && f_at(hi) > 0.0;
        if ((from_top ? solve_between(hi, direct.below, t) : solve_between(direct.below, hi, t)) &&
            take(t, answer)) {
          found = true;
        }
      }
    } else if (dome) {
      // Below the value at the dome's edge: a mixture and nothing else, unless the table's edge
      // lies above the true one, and the single phase just inside it is still stable. (With the
      // pressure given the single phase is tried first: the pressure decides the mixture exactly,
      // below.)
      if (q != Q::pressure) {
        tried_mixture = true;
        found = mixture(answer);
      }
      if (!found) {
        const double t_in = std::fmax(min_temperature<E>(), t_lo - 0.5);
        const Point in = w.at(t_in, v);
        double t = 0.0;
        if (f_at(in) <= 0.0 && solve_between(in, lo, t) && take(t, answer)) found = true;
      }
    }
    // A state of the single phase that checks but lies outside the range has the given energy,
    // enthalpy or entropy on this isochore, and they rise with t along it through the mixture as
    // well: no mixture has it too.
    const bool stable_beyond_range = q != Q::pressure && answer.kind == Kind::out_of_range &&
                                     !answer.reason.empty();
    if (!found && dome && !tried_mixture && !stable_beyond_range && mixture(answer)) found = true;
    // The liquid piece below the dome (or below the pressure's minimum).
    if (!std::isnan(t_cold_end)) {
      const double ta = min_temperature<E>();
      const double tb = t_cold_end;
      if (tb > ta) {
        const Point a = w.at(ta, v);
        const Point b = w.at(tb, v);
        const bool bracketed = (f_at(a) > 0.0) != (f_at(b) > 0.0) || f_at(a) == 0.0;
        if (bracketed) {
          if (found) {
            answer.multiple_states = true;
          } else {
            w.note("the liquid below the density maximum");
            double t = 0.0;
            if (solve_between(a, b, t) && take(t, answer)) found = true;
          }
        }
      }
    }
    return found;
  };
  if (!pass(t_b) && dome && !below_dome &&
      !(answer.kind == Kind::out_of_range && !answer.reason.empty())) {
    // The table's boundary may be off near the critical point: the exact one, where the
    // saturated volume of the isochore's side is the given volume. (Not for a value below the
    // dome's: no boundary brings a state of it.)
    const bool vapour = v >= cp.v;
    // Within a kelvin of the critical point the saturated volumes are resolved to a few 1e-8 of
    // themselves only (dp/dv tends to zero there; closer still, worse): a volume within 1e-7 of
    // v is the boundary, to within a few 1e-7 K.
    const double t_c = table.t_c();
    constexpr double kVolumeResolutionNearCritical = 1e-7;
    auto g = [&](double t, double& gt) {
      const SaturatedStates sat = E::saturation_at_temperature(t);
      if (sat.status != SaturationStatus::ok) return false;
      gt = (vapour ? sat.v_vapour : sat.v_liquid) - v;
      if (t_c - t < kExactNearCritical && std::fabs(gt) <= kVolumeResolutionNearCritical * v) {
        gt = 0.0;
      }
      return true;
    };
    // In u = sqrt(t_c - t), in which the saturated volumes leave the critical point linearly
    // (in t their slope grows without bound there and the secant creeps, each step a saturation
    // near the critical point); the tolerance 1e-10 K in t at the table's boundary.
    const double a = std::fmax(table.t_min(), t_b - 2.0);
    auto t_at = [&](double u) { return std::fmax(table.t_min(), t_c - u * u); };
    auto gu = [&](double u, double& gt) { return g(t_at(u), gt); };
    const double ua = std::sqrt(t_c - a);
    const double u_table = std::sqrt(std::fmax(t_c - t_b, 0.0));
    double ga = 0.0;
    double gb = 0.0;
    w.note("the exact boundary of the dome");
    if (ua > 0.0 && gu(ua, ga) && gu(0.0, gb)) {
      const Root r = bracketed_secant(gu, ua, ga, 0.0, gb, 0.5e-10 / std::fmax(u_table, 1e-4));
      if (r.found) pass(t_at(r.y));
    }
  }
  if (found) return answer;
  if (answer.kind == Kind::out_of_range && !answer.reason.empty()) return answer;
  return no_state(Kind::out_of_range,
                  text("the %s %.12g is not reached on the given volume between %.6g and %.6g C",
                       quantity_name(q), target, min_temperature<E>(), max_temperature<E>()));
}

// ---------------------------------------------------------------------------------------------
// A pressure with an energy, enthalpy or entropy: a root in t along the isobar, each point's
// volume the root of its isotherm on the side the saturation at the pressure decides.
template <EquationOfState E>
struct IsobarPoint {
  bool ok;
  Point point;
};

template <EquationOfState E>
IsobarPoint<E> on_isobar(Work<E>& w, double t, double p, double v_seed, bool vapour_side) {
  const CriticalPoint cp = E::critical_point();
  Side side = Side::supercritical;
  if (t < cp.t) side = vapour_side ? Side::vapour : Side::liquid;
  // A nearby point's volume: Newton in ln v, accepted when it settles on a stable state. The
  // point whose step is below kSettled is taken as it is: the search along the isobar needs its
  // value to that resolution only, and the Newton polish makes the final state exact.
  constexpr double kSettled = 1e-12;
  if (v_seed > 0.0 && std::isfinite(v_seed)) {
    double y = std::log(v_seed);
    for (int i = 0; i < 8; ++i) {
      const Point at = w.at(t, std::exp(y));
      if (!mechanically_stable(at.z)) break;
      const double step = (value(Q::pressure, at) - p) / (-d_dv(Q::pressure, at) * at.v);
      if (!std::isfinite(step) || std::fabs(step) > 0.3) break;
      if (std::fabs(step) < kSettled) return {true, at};
      y += step;
    }
  }
  const BranchVolume<E> b = volume_on_side(w, t, p, side, v_seed);
  return {b.ok, b.point};
}

// A volume on the isotherm t near the pressure p, to a resolution in ln v (rough): Newton in
// ln v from v0, no bracket, for a start the Newton polish then makes exact. The point is the last
// one evaluated (its pressure within about rough of p, relatively, for a fluid of unit
// compressibility) and v_next its volume moved by the last step. Fails (ok false) where a point
// leaves the stable states or a step exceeds kRoughStep: the caller takes the bracketed solve.
inline constexpr double kRoughStep = 0.5;
inline constexpr int kRoughSteps = 6;

template <EquationOfState E>
struct RoughVolume {
  bool ok;
  Point point;
  double v_next;
};

template <EquationOfState E>
RoughVolume<E> rough_volume(Work<E>& w, double t, double p, double v0, double rough) {
  if (!(v0 > 0.0 && std::isfinite(v0))) return {false, {}, kNaN};
  double y = std::log(v0);
  for (int i = 0; i < kRoughSteps; ++i) {
    const Point at = w.at(t, std::exp(y));
    if (!mechanically_stable(at.z)) break;
    const double step = (value(Q::pressure, at) - p) / (-d_dv(Q::pressure, at) * at.v);
    if (!std::isfinite(step) || std::fabs(step) > kRoughStep) break;
    y += step;
    if (std::fabs(step) < rough) return {true, at, std::exp(y)};
  }
  return {false, {}, kNaN};
}

// Whether a forced phase's metastable try on the isobar p below the critical pressure can find
// a state, once the stable search found no single-phase state (none_in_range: it proved the
// value beyond the isobar's over the whole range). The try accepts what the check with the
// forced phase passes: a metastable state of that phase, or a stable state of either phase. No
// stable state has a value between the saturated ones (the isobar's value rises with
// temperature, through the mixture too); a superheated liquid's value lies between the
// saturated liquid's and the bound at the liquid spinodal, a subcooled vapour's between the
// bound and the saturated vapour's (metastable_bounds.h). Outside both the try cannot succeed.
template <EquationOfState E>
bool metastable_possible(bool vapour, Q q, double p, double target, const SaturatedStates& sat,
                         bool none_in_range) {
  const double el = sat_value(q, sat, false);
  const double ev = sat_value(q, sat, true);
  const bool no_stable_state = none_in_range || (target > el && target < ev);
  if (!no_stable_state) return true;
  // The saturated state itself lies on the metastable piece's end: a value within the margin of
  // it is left to the try.
  const double margin = MetastableBounds<E>::kEndMargin * (std::fabs(el) + std::fabs(ev - el));
  const MetastableBounds<E>& bounds = MetastableBounds<E>::instance();
  if (vapour) return target > bounds.vapour_lower(q, p) && target < ev + margin;
  return target > el - margin && target < bounds.liquid_upper(q, p);
}

template <EquationOfState E>
Outcome flash_pressure_value(Job<E>& job) {
  const bool pressure_first = job.info.q1 == Q::pressure;
  const double p = pressure_first ? job.x1 : job.x2;
  const double target = pressure_first ? job.x2 : job.x1;
  const Q q = pressure_first ? job.info.q2 : job.info.q1;
  Work<E>& w = job.work;
  const CriticalPoint cp = E::critical_point();
  using T = SatTable<E>;
  const T& table = T::instance();
  const int N = T::kIntervals;
  const double p_triple = std::exp(table.node(N, T::kLnP));
  const bool dome = p < cp.p && p >= p_triple;
  const bool forced = job.phase != Phase::automatic;

  SaturatedStates sat{};
  bool have_sat = false;
  // The direct try's polish from the saturated state of the side, continued by the metastable
  // try where that starts at the same state.
  std::optional<ContinuedPolish<E>> direct;
  // A forced phase below the critical pressure returns no reason of a pass (only its state, or
  // its own reason): the passes' reasons are not written out then.
  const bool reasons_dropped = forced && dome;
  auto say = [reasons_dropped](const char* format, const char* name, double value, double t) {
    return reasons_dropped ? std::string{} : text(format, name, value, t);
  };
  // Whether the last pass took its side from the saturation at p (not the table), and the isobar
  // it noted.
  bool side_by_saturation = false;
  const char* where_noted = nullptr;
  // One pass: the side by the table (exact = false) or by the exact saturation at p. A pass by
  // the table whose root does not check is repeated exactly: near the line the table's margin
  // may have been too small.
  auto pass = [&](bool exact, bool& retry) -> Outcome {
    retry = false;
    double ta = min_temperature<E>();
    double tb = max_temperature<E>();
    double fa = kNaN;  // the value at an end less the target, where already known
    double fb = kNaN;
    bool vapour_side = p < p_triple;
    double seed_at_saturation = kNaN;  // the saturated volume of the side, where known
    const char* where = "the isobar";
    if (dome) {
      const double ts = table.invert(T::kLnP, std::log(p), 0, N);
      const auto s = table.at(ts);
      const int fl = T::field(q, false);
      const int fv = T::field(q, true);
      // The table's temperature at p is off by its error in ln p, which moves the saturated
      // values by their slope along the line; a margin of 1e-4 of the span covers that away from
      // the critical point, and within kExactNearCritical of it the exact saturation decides.
      const double margin = 1e-4 * std::fabs(s.f[fv] - s.f[fl]);
      const double ql = s.f[fl];
      const double qv = s.f[fv];
      const bool usable = !exact && s.ok && ts < table.t_c() - kExactNearCritical;
      bool liquid = usable && target < ql - s.dev[fl] - margin;
      bool vapour = usable && target > qv + s.dev[fv] + margin;
      if ((!liquid && !vapour) || forced) {
        side_by_saturation = true;
        if (!have_sat) {
          sat = saturation_at_pressure_polished<E>(p);
          w.note("the saturation at the given pressure");
          if (sat.status != SaturationStatus::ok) {
            return no_state(Kind::no_convergence, "no saturated states at the given pressure");
          }
          have_sat = true;
        }
        const double el = sat_value(q, sat, false);
        const double ev = sat_value(q, sat, true);
        // On the saturated states themselves the mixture of quality 0 or 1 is the answer.
        liquid = target < el;
        vapour = target > ev;
        // Within the resolution of two routines' saturated states of an end, the exact ones
        // decide as well.
        const double resolution = 1e-9 * (std::fabs(el) + std::fabs(ev - el));
        const bool at_an_end =
            std::fabs(target - el) <= resolution || std::fabs(target - ev) <= resolution;
        if (((!liquid && !vapour) || at_an_end) && !forced) {
          // The mixture is made of these saturated states, the equation's at p as
          // saturation_at_pressure gives them, to the bit; at an end they decide it.
          if (target >= el && target <= ev) {
            return two_phase_outcome(sat, (target - el) / (ev - el));
          }
        }
        const double el_used = sat_value(q, sat, false);
        const double ev_used = sat_value(q, sat, true);
        if (!liquid && !vapour) return no_state(Kind::no_convergence, "inside the two-phase region");
        if (liquid) {
          tb = sat.t;
          fb = el_used - target;
          seed_at_saturation = sat.v_liquid;
        } else {
          ta = sat.t;
          fa = ev_used - target;
          seed_at_saturation = sat.v_vapour;
        }
      } else if (liquid) {
        tb = ts;
        fb = ql - target;
        seed_at_saturation = s.f[T::kVl];
      } else {
        ta = ts;
        fa = qv - target;
        seed_at_saturation = s.f[T::kVv];
      }
      vapour_side = vapour;
      where = liquid ? "the liquid isobar" : "the vapour isobar";
    }
    w.note(where);
    where_noted = where;
    Point last{};
    bool have_last = false;
    double v_seed = kNaN;
    auto eval = [&](double t, double& f, double& df) {
      // The seed: the last point's volume moved along the isobar, dv/dt = -Z12/Z22.
      if (have_last && std::isfinite(last.z.Z22) && last.z.Z22 > 0.0) {
        const double predicted = last.v - last.z.Z12 / last.z.Z22 * (t - last.t);
        if (predicted > 0.5 * last.v && predicted < 2.0 * last.v) v_seed = predicted;
      }
      const IsobarPoint<E> ip = on_isobar(w, t, p, v_seed, vapour_side);
      if (!ip.ok) return false;
      last = ip.point;
      have_last = true;
      v_seed = last.v;
      f = value(q, last) - target;
      df = d_dt_at_p(q, last);
      return std::isfinite(f) && std::isfinite(df);
    };
    // From the saturation: Newton from there, the far end of the range evaluated only if a
    // step reaches it. Without a dome, from the cold end (a liquid above the critical pressure,
    // a vapour below the triple point's: either way h, u and s are smooth there).
    if (!std::isnan(fa) || !std::isnan(fb) || !dome) {
      // Without a dome: from the cold end for a value below the critical point's (a compressed
      // liquid, a vapour below the triple point's pressure), from the hot end above it (a
      // supercritical fluid, nearly a gas at 800 C).
      const bool hot = !dome && p >= cp.p && target > table.node(0, T::field(q, false));
      const bool from_low = !std::isnan(fa) || (!dome && !hot);
      // A liquid below the critical pressure: nearer than the saturated liquid at p lies the
      // state at the temperature where the saturated liquid has the given value (the pressure
      // moves a liquid's energy, enthalpy and entropy little), its ln v between the saturated
      // liquid's there and the isobar table's lowest isobar's, linear in p. Tried first and taken
      // on the same test as the try from the saturated state below.
      if (dome && !from_low) {
        const int fl = T::field(q, false);
        const double t_guess = table.invert(static_cast<typename T::Field>(fl), target, 0, N);
        const IsobarTable<E>& isobars = IsobarTable<E>::instance();
        if (std::isfinite(t_guess) && t_guess > min_temperature<E>() && t_guess < tb) {
          const auto s = table.at(t_guess);
          const double p0 = isobars.min_pressure();
          const auto g = isobars.volume(t_guess, p0);
          const double p_s = std::exp(s.f[T::kLnP]);
          if (s.ok && g.ok && p0 > p_s) {
            const double ln_vl = std::log(s.f[T::kVl]);
            const double v_guess =
                std::exp(ln_vl + (std::log(g.v) - ln_vl) * ((p - p_s) / (p0 - p_s)));
            Accepted<E> d =
                accept_valid_only(job, t_guess, v_guess, PhaseDemand::stable, kDirectSteps);
            if (d.valid && d.outcome.t <= tb + 1e-6) return d.outcome;
          }
        }
      }
      // A value above the fluid's at the top of the range has no state on the isobar (its value
      // rises with temperature): what the search from the saturated vapour ends in, told by the
      // table of the top's values without the direct try or the search.
      if (dome && from_low && vapour_side && TopOfRange<E>::instance().above(q, p, target)) {
        retry = !exact && dome;
        return no_state(Kind::out_of_range,
                        say("the %s %.12g is above that at %.6g C on the given pressure",
                            quantity_name(q), target, max_temperature<E>()));
      }
      // The given values fix one state on the isobar (its energy, enthalpy and entropy rise with
      // temperature), so the Newton iteration of the pair from the saturated state of the side,
      // if it ends on a valid state on that side, has found it: a few evaluations where the
      // state is near the line, tried with a short limit first.
      if (dome && std::isfinite(seed_at_saturation)) {
        direct.emplace(job.info, job.x1, job.x2, from_low ? ta : tb, seed_at_saturation);
        Accepted<E> d = accept_polished(job, direct->run(kDirectSteps), PhaseDemand::stable, true);
        const bool on_side = d.valid && (from_low ? d.outcome.t >= ta - 1e-6
                                                  : d.outcome.t <= tb + 1e-6);
        if (on_side) return d.outcome;
      }
      // Above the critical pressure the isobar table's temperature and volume of the given
      // value: the polish settles from there in a few steps, and a state it accepts is the one
      // state of the isobar with the value. Else the searches below.
      if (!dome && p >= IsobarTable<E>::instance().min_pressure()) {
        const auto g = IsobarTable<E>::instance().at_value(q, p, target);
        if (g.ok) {
          Accepted<E> d = accept_valid_only(job, g.t, g.v, PhaseDemand::stable, kDirectSteps);
          if (d.valid) return d.outcome;
        }
      }
      // A supercritical fluid: its value at 800 C and the critical point's bracket it; the
      // temperature between them in proportion, its volume on the isobar, then the Newton
      // iteration.
      if (hot) {
        // Both volumes need only be near the isobar (to 1 % in ln v): the value at the top of the
        // range places the guess, whose own error is far larger, and the polish corrects the
        // pressure with the temperature. The top's volume from the ideal gas's (a fluid of the
        // critical pressure and above is within a factor of two of it there), the bracketed
        // solve where that does not settle.
        constexpr double kRoughTop = 1e-2;
        const double t_top = max_temperature<E>();
        IsobarPoint<E> top{false, {}};
        const RoughVolume<E> rough_top =
            rough_volume(w, t_top, p, E::gas_constant() * kelvin(t_top) / p, kRoughTop);
        top = rough_top.ok ? IsobarPoint<E>{true, rough_top.point}
                           : on_isobar(w, t_top, p, kNaN, true);
        const double q_c = table.node(0, T::field(q, false));
        // The value at the top: at the rough volume's last point, moved by its last step.
        double q_top = top.ok ? value(q, top.point) : kNaN;
        if (rough_top.ok) q_top += d_dv(q, top.point) * (rough_top.v_next - top.point.v);
        if (top.ok && q_top > target) {
          const double share = (target - q_c) / (q_top - q_c);
          const double t_guess = table.t_c() + share * (max_temperature<E>() - table.t_c());
          const double v_guess = top.point.v * (kelvin(t_guess) / kelvin(max_temperature<E>()));
          const RoughVolume<E> rv = rough_volume(w, t_guess, p, v_guess, kRoughTop);
          double v_start = rv.v_next;
          if (!rv.ok) {
            const IsobarPoint<E> ip = on_isobar(w, t_guess, p, v_guess, true);
            v_start = ip.ok ? ip.point.v : kNaN;
          }
          if (std::isfinite(v_start)) {
            Accepted<E> d =
                accept_valid_only(job, t_guess, v_start, PhaseDemand::stable, kDirectSteps);
            if (d.valid) return d.outcome;
          }
        }
      }
      // Above the critical pressure, a value below the critical point's is a compressed liquid's:
      // its temperature is near that at which the saturated liquid has the value (the pressure
      // moves a liquid's energy, enthalpy and entropy little), and from there, with its volume
      // on the isobar, the Newton iteration settles in a few steps.
      if (!dome && p >= cp.p) {
        const int fl = T::field(q, false);
        const double t_guess = table.invert(static_cast<typename T::Field>(fl), target, 0, N);
        if (std::isfinite(t_guess) && t_guess > min_temperature<E>() && t_guess < table.t_c()) {
          const IsobarPoint<E> ip =
              on_isobar(w, t_guess, p, table.at(t_guess).f[T::kVl], false);
          if (ip.ok) {
            Accepted<E> d =
                accept_valid_only(job, t_guess, ip.point.v, PhaseDemand::stable, kDirectSteps);
            if (d.valid) return d.outcome;
          }
        }
      }
      v_seed = seed_at_saturation;
      const LazyRoot lr = newton_from_near_end(eval, from_low ? ta : tb, from_low ? tb : ta, 1e-7);
      if (lr.found) {
        // The last point, moved to the root along the isobar: the polish starts within its
        // tolerance.
        const double v = last.v - last.z.Z12 / last.z.Z22 * (lr.y - last.t);
        Accepted<E> a = accept(job, lr.y, v, PhaseDemand::stable);
        if (a.valid || a.outcome.kind == Kind::out_of_range) return a.outcome;
      } else if (lr.far_same_side) {
        retry = !exact && dome;
        return no_state(Kind::out_of_range,
                        say(from_low ? "the %s %.12g is above that at %.6g C on the given pressure"
                                     : "the %s %.12g is below that at %.6g C on the given pressure",
                            quantity_name(q), target,
                            from_low ? max_temperature<E>() : min_temperature<E>()));
      }
      // Else the bracketed search over the whole side.
      v_seed = kNaN;
    }
    double df = 0.0;
    if (std::isnan(fa) && !eval(ta, fa, df)) {
      return no_state(Kind::no_convergence, "no state on the isobar at its lowest temperature");
    }
    const double va = v_seed;
    if (std::isnan(fb) && !eval(tb, fb, df)) {
      return no_state(Kind::no_convergence, "no state on the isobar at its highest temperature");
    }
    if (fa > 0.0) {
      retry = !exact && dome;
      return no_state(Kind::out_of_range,
                      say("the %s %.12g is below that at %.6g C on the given pressure",
                          quantity_name(q), target, min_temperature<E>()));
    }
    if (fb < 0.0) {
      retry = !exact && dome;
      return no_state(Kind::out_of_range,
                      say("the %s %.12g is above that at %.6g C on the given pressure",
                          quantity_name(q), target, max_temperature<E>()));
    }
    // Start at the end whose volume is known, by the secant of the bracket.
    v_seed = std::isnan(va) ? v_seed : va;
    const double t0 = ta - fa * (tb - ta) / (fb - fa);
    const Root r = bracketed_newton(eval, ta, fa, tb, fb, t0, 1e-9);
    if (!r.found) {
      retry = !exact && dome;
      return no_state(Kind::no_convergence, text("no root on %s", where));
    }
    double v = last.v;
    if (last.t != r.y) {
      const IsobarPoint<E> ip = on_isobar(w, r.y, p, last.v, vapour_side);
      if (ip.ok) v = ip.point.v;
    }
    Accepted<E> a = accept(job, r.y, v, PhaseDemand::stable);
    if (a.valid || a.outcome.kind == Kind::out_of_range) return a.outcome;
    retry = !exact && dome;
    return no_state(Kind::no_convergence, text("the root on %s did not check", where));
  };

  bool retry = false;
  Outcome o = pass(false, retry);
  if (retry && side_by_saturation && where_noted != nullptr) {
    // The first pass took its side from the saturation at p already (a forced phase always
    // does): the exact pass would repeat it step for step, the same saturated states (the same
    // routine at the same pressure), the same searches and the same outcome. Only its note is
    // kept, so that what was tried reads the same.
    w.note(where_noted);
  } else if (retry) {
    o = pass(true, retry);
  }
  if (forced && dome) {
    // A forced phase: the stable state if it is of that phase, else a metastable one.
    const bool liquid_state = o.kind == Kind::single_phase && have_sat && o.t <= sat.t;
    const bool vapour_state = o.kind == Kind::single_phase && have_sat && o.t >= sat.t;
    if ((job.phase == Phase::liquid && liquid_state) ||
        (job.phase == Phase::vapour && vapour_state)) {
      return o;
    }
    if (have_sat) {
      // metastable_on_branch's state, its range tested before the check: only a valid one counts.
      const bool vapour = job.phase == Phase::vapour;
      job.work.note(vapour ? "a metastable vapour from the saturated vapour"
                           : "a metastable liquid from the saturated liquid");
      if (!metastable_possible<E>(vapour, q, p, target, sat, o.kind == Kind::out_of_range)) {
        return no_state(Kind::no_convergence,
                        "no state of the phase asked for has the given values");
      }
      const double v_start = vapour ? sat.v_vapour : sat.v_liquid;
      const bool continued = direct && direct->t0 == sat.t && direct->v0 == v_start;
      Accepted<E> m =
          continued ? accept_polished(job, direct->run(kMetastableSteps), job.demand(), true)
                    : accept_valid_only(job, sat.t, v_start, job.demand(), kMetastableSteps);
      if (m.valid) return m.outcome;
    }
    if (o.kind == Kind::single_phase) return o;
    return no_state(Kind::no_convergence, "no state of the phase asked for has the given values");
  }
  return o;
}

// ---------------------------------------------------------------------------------------------
// The mixture of an enthalpy and an entropy: its temperature settles at a Newton step below
// kMixtureStep, or where the mixture's enthalpy meets the given one to kMixtureRounding of the
// saturated enthalpies, within kMixtureSteps exact saturations.
inline constexpr double kMixtureStep = 1e-10;  // K
inline constexpr double kMixtureRounding = 1e-14;
inline constexpr int kMixtureSteps = 8;

// An end of a bracket of the mixture's temperature: t, the mixture's enthalpy there less the
// given one, and its slope along the line at the given entropy, v_mix dp/dt.
struct MixtureEnd {
  double t, g, slope;
};

inline double mixture_slope(double s, double sl, double sv, double vl, double vv) noexcept {
  const double x = (s - sl) / (sv - sl);
  return (vl + x * (vv - vl)) * (sv - sl) / (vv - vl);
}

// The mixture's temperature in the bracket [cold, warm] (g below and above zero): from the root
// of the cubic through the ends' values and slopes, Newton steps on the exact saturation (a
// microsecond each) with the slope the saturated states give, kept inside the bracket, until a
// step or the bracket is below kMixtureStep (or g at the rounding). False where they do not
// settle or the quality is not in [0, 1].
template <EquationOfState E>
bool mixture_newton(double h, double s, const MixtureEnd& cold, const MixtureEnd& warm,
                    Outcome& out) {
  if (!(cold.g <= 0.0 && warm.g > 0.0) || !(warm.slope > 0.0) || !(cold.slope > 0.0) ||
      !(warm.t > cold.t)) {
    return false;
  }
  // The cubic's root in the bracket by Newton steps kept inside it (no evaluations).
  double t_lo = cold.t;
  double t_hi = warm.t;
  const double d = t_hi - t_lo;
  auto cubic = [&](double t, double& c, double& dc) {
    const double y = (t - t_lo) / d;
    const double y2 = y * y;
    const double y3 = y2 * y;
    c = (2 * y3 - 3 * y2 + 1) * cold.g + (y3 - 2 * y2 + y) * d * cold.slope +
        (-2 * y3 + 3 * y2) * warm.g + (y3 - y2) * d * warm.slope;
    dc = (6 * y2 - 6 * y) / d * cold.g + (3 * y2 - 4 * y + 1) * cold.slope +
         (-6 * y2 + 6 * y) / d * warm.g + (3 * y2 - 2 * y) * warm.slope;
  };
  double t = t_lo - cold.g * d / (warm.g - cold.g);
  for (int i = 0; i < 6; ++i) {
    double c = 0.0;
    double dc = 0.0;
    cubic(t, c, dc);
    const double next = t - c / dc;
    if (!(next > t_lo && next < t_hi)) break;
    t = next;
  }
  for (int i = 0; i < kMixtureSteps; ++i) {
    const SaturatedStates sat = E::saturation_at_temperature(t);
    if (sat.status != SaturationStatus::ok) return false;
    const double x = (s - sat.s_liquid) / (sat.s_vapour - sat.s_liquid);
    const double g = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid) - h;
    const double slope = (sat.v_liquid + x * (sat.v_vapour - sat.v_liquid)) * sat.dpdt;
    const double step = g / slope;
    // Settled: the step below kMixtureStep, or the mixture's enthalpy at h to the rounding of
    // the saturated states' (a mixture of little vapour has a small slope, and there a step of
    // kMixtureStep moves h by less than that rounding), or the bracket below kMixtureStep.
    const double rounding = kMixtureRounding * std::fmax(std::fabs(sat.h_liquid),
                                                         std::fabs(sat.h_vapour));
    bool settled = g == 0.0 || std::fabs(step) <= kMixtureStep || std::fabs(g) <= rounding;
    if (!settled) {
      if (g < 0.0) {
        t_lo = t;
      } else {
        t_hi = t;
      }
      settled = t_hi - t_lo <= kMixtureStep;
    }
    if (settled) {
      if (!(x >= 0.0 && x <= 1.0)) return false;
      out = two_phase_outcome(sat, x);
      return true;
    }
    double next = t - step;
    if (!std::isfinite(next) || !(next > t_lo && next < t_hi)) next = 0.5 * (t_lo + t_hi);
    t = next;
  }
  return false;
}

// The mixture of the given entropy and enthalpy where the saturation table's nodes, which are
// the equation's own saturated states, decide it. Along the line at the given entropy the
// mixture's enthalpy rises with the temperature, dh = v dp, so dh/dt = v_mix dp/dt with
// dp/dt = (s_v - s_l)/(v_v - v_l); every node colder than the node interval in which the
// saturated entropy of that side meets the given entropy has a mixture of quality in (0, 1).
// If one of them has its mixture above h, the state is a mixture for certain, and the first
// colder node whose mixture is at or below h brackets the temperature with it: the very bracket
// the search from the exact saturated state of the given entropy finds, without that search's
// exact saturations; the temperature in it by mixture_newton. False (nothing decided) where the
// nodes do not decide it or the steps do not settle: the exact search then decides as before.
template <EquationOfState E>
bool mixture_by_nodes(double h, double s, bool vapour_side, Outcome& out) {
  using T = SatTable<E>;
  const T& table = T::instance();
  const int N = T::kIntervals;
  const typename T::Field fs = vapour_side ? T::kSv : T::kSl;
  // The node interval [lo, hi] (lo warmer) in which the saturated entropy meets s.
  const double a0 = table.node(0, fs);
  const double aN = table.node(N, fs);
  const bool rising = aN > a0;
  if (rising ? !(s >= a0 && s <= aN) : !(s <= a0 && s >= aN)) return false;
  int lo = 0;
  int hi = N;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if ((table.node(mid, fs) < s) == rising) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  auto node_at = [&](int k) {
    const double sl = table.node(k, T::kSl);
    const double sv = table.node(k, T::kSv);
    const double vl = table.node(k, T::kVl);
    const double vv = table.node(k, T::kVv);
    const double hl = table.node(k, T::kHl);
    const double x = (s - sl) / (sv - sl);
    const double t = k == N ? table.t_min() : table.t_of(static_cast<double>(k) / N);
    return MixtureEnd{t, hl + x * (table.node(k, T::kHv) - hl) - h,
                      mixture_slope(s, sl, sv, vl, vv)};
  };
  if (!table.at(table.t_of(static_cast<double>(hi) / N)).ok) return false;
  MixtureEnd warm = node_at(hi);
  if (!(warm.g > 0.0)) return false;
  MixtureEnd cold{};
  bool bracketed = false;
  for (int k = hi + 1; k <= N; ++k) {
    cold = node_at(k);
    if (!std::isfinite(cold.g) || !std::isfinite(cold.slope)) return false;
    if (cold.g <= 0.0) {
      bracketed = true;
      break;
    }
    warm = cold;
  }
  if (!bracketed) return false;
  return mixture_newton<E>(h, s, cold, warm, out);
}

// The single-phase state of the given enthalpy and entropy by Newton steps on (h, s) in
// (ln T, ln v) from a point on or near the isentrope (the saturated state of the given entropy):
// each step aims at an enthalpy at most reach_ln_p in ln p along the isentrope from the point
// (dh = v dp) and corrects the entropy on the way, one evaluation a step where the walk in ln p
// costs a pressure-entropy polish a point. In the logarithms a gas's isentrope is nearly straight
// (exactly so in ln v for the ideal gas), so the steps stay near it. The first step aimed at h
// itself ends the march: its point, not evaluated here, is the polish's start. From a dilute
// gas's start (gas_start) the first step goes all the way, unlimited: there h hardly depends on
// the pressure, and the step is the ideal gas's, T by h with the start's cp and v along
// T v^(R/cv) = const, within a few per cent of the state. False where a step leaves the stable
// fluid, goes far beyond the range or the steps run out; the caller then searches as before.
// The reach (of a vapour-side entropy, of a liquid-side one) and the step limits: over each side,
// from the dilute gas or the saturated liquid into the dense supercritical fluid, these took
// fewer evaluations than shorter steps (which need more of them) or longer ones (whose points
// stray from the isentrope, and the polish needs more steps).
inline constexpr double kMarchReach = 2.0;
inline constexpr double kMarchReachLiquid = 1.0;
inline constexpr double kMarchLnV = 1.5;
inline constexpr double kMarchLnT = 0.4;
inline constexpr int kMarchSteps = 12;
inline constexpr double kMarchBeyond = 100.0;  // K above the range, or twice its pressure

template <EquationOfState E>
bool march_isentrope(Work<E>& w, double h, double s, Point at, bool gas_start, double reach_ln_p,
                     double& t_end, double& v_end) {
  for (int i = 0; i < kMarchSteps; ++i) {
    const FreeEnergy& z = at.z;
    const double T = kelvin(at.t);
    const bool gas_step = gas_start && i == 0;
    const double reach = reach_ln_p * at.v * value(Q::pressure, at);
    double dh = h - value(Q::enthalpy, at);
    const bool last = !gas_step && std::fabs(dh) <= reach;
    if (!last && !gas_step) dh = dh > 0.0 ? reach : -reach;
    // The Jacobian of (h, s) in (ln T, ln v); its determinant T v^2 (Z12^2 - Z11 Z22) is
    // positive on the stable fluid, the critical point included.
    const double f1 = -dh;
    const double f2 = value(Q::entropy, at) - s;
    const double a11 = -(at.v * z.Z12 + T * z.Z11) * T;
    const double a12 = -(at.v * z.Z22 + T * z.Z12) * at.v;
    const double a21 = -z.Z11 * T;
    const double a22 = -z.Z12 * at.v;
    const double det = a11 * a22 - a12 * a21;
    double d_ln_t = -(f1 * a22 - f2 * a12) / det;
    double d_ln_v = -(f2 * a11 - f1 * a21) / det;
    if (gas_step) {
      // The dilute gas's h is nearly linear in T and its s in ln T and ln v: the temperature by
      // the step in T, the volume by the entropy's row at that temperature.
      d_ln_t = std::log1p(d_ln_t);
      d_ln_v = -(f2 + a21 * d_ln_t) / a22;
    }
    if (!std::isfinite(d_ln_t) || !std::isfinite(d_ln_v)) return false;
    // A step kept to kMarchLnV in ln v and kMarchLnT in ln T.
    double c = 1.0;
    if (!gas_step && std::fabs(d_ln_v) > kMarchLnV) c = std::fmin(c, kMarchLnV / std::fabs(d_ln_v));
    if (!gas_step && std::fabs(d_ln_t) > kMarchLnT) c = std::fmin(c, kMarchLnT / std::fabs(d_ln_t));
    auto t_at = [&](double k) { return T * std::exp(k * d_ln_t) - kKelvinOffset; };
    auto v_at = [&](double k) { return at.v * std::exp(k * d_ln_v); };
    if (last && c == 1.0) {
      t_end = t_at(1.0);
      v_end = v_at(1.0);
      return true;
    }
    Point next = w.at(t_at(c), v_at(c));
    for (int k = 0; k < 4 && !mechanically_stable(next.z); ++k) {
      c *= 0.5;
      next = w.at(t_at(c), v_at(c));
    }
    if (!mechanically_stable(next.z)) return false;
    // Far beyond the range: the state, if any, is out of it, which the searches tell.
    if (!(next.t <= max_temperature<E>() + kMarchBeyond &&
          value(Q::pressure, next) <= 2.0 * max_pressure<E>())) {
      return false;
    }
    at = next;
  }
  return false;
}

// The saturated state of entropy s on one side of the line, estimated by the table: the side's
// entropy through the four nodes around t0's interval, cubic in u, inverted by Newton from t0.
// The nodes are the equation's own saturated states, so the cubic is far closer than the table's
// linear interpolation; u_est is in the exact search's variable sqrt(t_c - t), slope that of the
// entropy in it. False where the cubic does not invert inside its nodes.
template <EquationOfState E>
bool saturated_entropy_start(const SatTable<E>& table, typename SatTable<E>::Field f, double s,
                             double t0, double& u_est, double& slope) {
  using T = SatTable<E>;
  double x0 = 0.0;
  const int k = NodeCubic<E>::first_node(table, t0, x0);
  double y[4];
  for (int a = 0; a < 4; ++a) y[a] = table.node(k - 1 + a, f);
  const NodeCubic<E> cubic = NodeCubic<E>::through(k, x0, y);
  double x = 0.0;
  if (!cubic.invert(s, 4, x)) return false;
  const double dy = cubic.slope(x);
  const double scale = T::kIntervals / std::sqrt(table.t_c() - table.t_min());
  u_est = (x + (k - 1)) / scale;
  slope = dy * scale;
  return std::isfinite(u_est) && std::isfinite(slope) && slope != 0.0;
}

// ---------------------------------------------------------------------------------------------
// Enthalpy with entropy: along the isentrope the enthalpy rises with pressure (dh = v dp), so the
// pressure is the root of h(p, s) = h in ln p, each point the pressure-entropy flash. The isentrope
// meets the saturation line once, at the saturated state of the given entropy (vapour above the
// critical entropy, liquid below): above that state's enthalpy the state is single-phase at a
// higher pressure, below it a mixture whose enthalpy at the given entropy rises with temperature.
template <EquationOfState E>
Outcome flash_enthalpy_entropy(Job<E>& job) {
  const double h = job.x1;
  const double s = job.x2;
  Work<E>& w = job.work;
  using T = SatTable<E>;
  const T& table = T::instance();
  const int N = T::kIntervals;
  const double s_c = table.node(0, T::kSl);
  const bool vapour_side = s >= s_c;
  double t_e = vapour_side ? table.invert(T::kSv, s, 0, N) : table.invert(T::kSl, s, 0, N);
  // Below the mixture of the given entropy at the triple point by more than the table's error:
  // along the isentrope in the dome the enthalpy falls with the temperature, so the state would
  // lie below the triple point.
  {
    const double sl = table.node(N, T::kSl);
    const double sv = table.node(N, T::kSv);
    if (s > sl && s < sv) {
      const double hl = table.node(N, T::kHl);
      const double hv = table.node(N, T::kHv);
      const double m = hl + (s - sl) / (sv - sl) * (hv - hl);
      if (h < m - 1e-6 * std::fabs(hv)) {
        return no_state(Kind::out_of_range,
                        "the enthalpy is below that of the mixture of the given entropy at the "
                        "triple point");
      }
    }
  }
  double p_lo = kFloorPressure;
  Point saturated_end{};
  bool have_saturated_end = false;
  // Clearly above the saturated state's enthalpy by the table: single phase, and the table's
  // saturated state (not exactly saturated, but below the given enthalpy on the isentrope's
  // near side) is start and lower end enough; no exact saturation is needed.
  if (!std::isnan(t_e) && t_e < table.t_c() - kExactNearCritical) {
    const auto st = table.at(t_e);
    const int fh = vapour_side ? T::kHv : T::kHl;
    const double v_e = st.f[vapour_side ? T::kVv : T::kVl];
    if (st.ok && h > above_table_guard(st.f[fh], st.dev[fh])) {
      const Point e = w.at(t_e, v_e);
      if (mechanically_stable(e.z) && value(Q::pressure, e) > 0.0 &&
          value(Q::enthalpy, e) < h) {
        saturated_end = e;
        have_saturated_end = true;
        p_lo = value(Q::pressure, e);
        t_e = kNaN;  // the exact search below is not needed
      }
    }
  }
  if (!std::isnan(t_e)) {
    Outcome mixture{};
    if (mixture_by_nodes<E>(h, s, vapour_side, mixture)) return mixture;
  }
  // An enthalpy above that of the given entropy at the highest pressure lies above the range
  // (along the isentrope h rises with p), and the search along the isentrope ends there: told by
  // the isentrope's state at that pressure (the same state that search ends at), where the
  // enthalpy is clearly above it, by more than a state of the range's slack in pressure could
  // make up. Asked before the costly searches only: the exact saturated state of the entropy
  // (several saturations, each microseconds near the critical point) and the walk up the
  // isentrope.
  constexpr double kClearlyAbove = 1e-6;
  bool top_asked = false;
  auto above_the_top = [&]() {
    if (top_asked) return false;
    top_asked = true;
    Job<E> inner{*pair_info(Pair::pressure_entropy), max_pressure<E>(), s, Phase::automatic, {}};
    const Outcome top = flash_pressure_value(inner);
    w.evaluations += inner.work.evaluations;
    return top.kind == Kind::single_phase &&
           h - value(Q::enthalpy, Point{top.t, top.v, top.z}) > kClearlyAbove * std::fabs(h);
  };
  const char* const kAboveTheTop =
      "the enthalpy is above that of the given entropy at the highest pressure";
  if (!std::isnan(t_e) && above_the_top()) return no_state(Kind::out_of_range, kAboveTheTop);
  if (!std::isnan(t_e)) {
    // The saturated state of the given entropy, exactly, by secant steps on the exact saturation.
    SaturatedStates sat{};
    auto g = [&](double t, double& gt) {
      sat = E::saturation_at_temperature(t);
      if (sat.status != SaturationStatus::ok) return false;
      gt = (vapour_side ? sat.s_vapour : sat.s_liquid) - s;
      return true;
    };
    w.note("the saturated state of the given entropy");
    // In u = sqrt(t_c - t), in which the saturated entropies are smooth up to the critical point
    // (in t their slope grows without bound there, and the secant creeps): the tolerance of
    // 1e-9 K in t at the bracket's coldest end, tighter elsewhere.
    const double t_c = table.t_c();
    auto t_at = [&](double u) { return std::fmax(table.t_min(), t_c - u * u); };
    auto gu = [&](double u, double& gt) { return g(t_at(u), gt); };
    const double a = std::fmax(table.t_min(), t_e - 0.05);
    const double b = std::fmin(t_c, t_e + 0.05);
    double ga = 0.0;
    double gb = 0.0;
    Root r{false, kNaN};
    const double ua = std::sqrt(t_c - a);
    const double ub = std::sqrt(t_c - b);
    // First from the cubic through the table's nodes, inside the linear estimate's margin: the
    // saturated entropy is smooth and monotone in u there, and from a start this close the
    // secant steps converge at once (four saturations where the bracket from the linear
    // estimate takes seven).
    double u_est = 0.0;
    double slope = 0.0;
    if (saturated_entropy_start<E>(table, vapour_side ? T::kSv : T::kSl, s, t_e, u_est, slope)) {
      r = secant_from_estimate(gu, u_est, slope, ub, ua, 0.5e-9 / ua);
    }
    if (!r.found && gu(ua, ga) && gu(ub, gb)) {
      r = bracketed_secant(gu, ua, ga, ub, gb, 0.5e-9 / ua);
    }
    if (!r.found) {
      // The table's estimate was off by more than its margin: the whole line.
      const double u_min = std::sqrt(t_c - table.t_min());
      if (gu(u_min, ga) && gu(0.0, gb)) {
        r = bracketed_secant(gu, u_min, ga, 0.0, gb, 0.5e-9 / u_min);
      }
    }
    if (r.found) {
      t_e = t_at(r.y);
      if (sat.t != t_e) sat = E::saturation_at_temperature(t_e);
      const double h_e = vapour_side ? sat.h_vapour : sat.h_liquid;
      p_lo = sat.p;
      saturated_end = w.at(sat.t, vapour_side ? sat.v_vapour : sat.v_liquid);
      have_saturated_end = true;
      if (h < h_e) {
        // The mixture: the temperature at which the lever rule of the entropy gives h.
        w.note("the mixture along the saturation line");
        auto gm = [&](double t, double& gt) {
          sat = E::saturation_at_temperature(t);
          if (sat.status != SaturationStatus::ok) return false;
          const double x = (s - sat.s_liquid) / (sat.s_vapour - sat.s_liquid);
          gt = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid) - h;
          return true;
        };
        // The bracket from the table's nodes, which are the equation's own saturated states:
        // the warmest node below t_e whose mixture lies at or below h, and the node above it
        // (or t_e itself). The secant then starts within one interval of the root instead of
        // on the whole line.
        auto node_mixture = [&](int k) {
          const double sl = table.node(k, T::kSl);
          const double sv = table.node(k, T::kSv);
          const double hl = table.node(k, T::kHl);
          return hl + (s - sl) / (sv - sl) * (table.node(k, T::kHv) - hl) - h;
        };
        // The slopes of the bracket's ends, v_mix dp/dt, for the Newton steps below.
        auto node_slope = [&](int k) {
          return mixture_slope(s, table.node(k, T::kSl), table.node(k, T::kSv),
                               table.node(k, T::kVl), table.node(k, T::kVv));
        };
        auto sat_slope = [&](const SaturatedStates& at) {
          return mixture_slope(s, at.s_liquid, at.s_vapour, at.v_liquid, at.v_vapour);
        };
        const double d_e = sat_slope(sat);
        double t_hi = t_e;
        double g_hi = h_e - h;
        double d_hi = d_e;
        double t_lo = kNaN;
        double g_lo = kNaN;
        double d_lo = kNaN;
        for (int k = 1; k <= N; ++k) {
          const double t_k = k == N ? table.t_min() : table.t_of(static_cast<double>(k) / N);
          if (!(t_k < t_e)) continue;
          const double g_k = node_mixture(k);
          if (!std::isfinite(g_k)) break;
          if (g_k <= 0.0) {
            t_lo = t_k;
            g_lo = g_k;
            d_lo = node_slope(k);
            break;
          }
          t_hi = t_k;
          g_hi = g_k;
          d_hi = node_slope(k);
        }
        if (std::isnan(t_lo)) {
          // No node decided (or the given entropy is off the table): the whole line, exactly.
          double g0 = 0.0;
          if (!gm(table.t_min(), g0)) return no_state(Kind::no_convergence, "no saturation");
          t_lo = table.t_min();
          g_lo = g0;
          d_lo = sat_slope(sat);
          t_hi = t_e;
          g_hi = h_e - h;
          d_hi = d_e;
        }
        if (g_lo > 0.0) {
          return no_state(Kind::out_of_range,
                          "the enthalpy is below that of the mixture of the given entropy at "
                          "the triple point");
        }
        // Newton steps from the cubic through the bracket's ends first; the secant where they
        // do not settle.
        Outcome mixture{};
        if (mixture_newton<E>(h, s, {t_lo, g_lo, d_lo}, {t_hi, g_hi, d_hi}, mixture)) {
          return mixture;
        }
        const Root m = bracketed_secant(gm, t_lo, g_lo, t_hi, g_hi, 1e-10);
        if (!m.found) return no_state(Kind::no_convergence, "the mixture did not settle");
        if (sat.t != m.y) sat = E::saturation_at_temperature(m.y);
        const double x = (s - sat.s_liquid) / (sat.s_vapour - sat.s_liquid);
        if (!(x >= 0.0 && x <= 1.0)) {
          return no_state(Kind::no_convergence, "the mixture did not settle");
        }
        return two_phase_outcome(sat, x);
      }
    }
  }
  // Single phase. One state at most has the given values (along the isentrope h rises with p),
  // so a Newton polish from the saturated state of the given entropy that ends on a valid state
  // in range has found it: the short way, tried first (on the vapour side after the march).
  // On the vapour side only from near it, though: where the first step of the search in ln p
  // below (dh = v dp) already moves the pressure by more than kDirectReach, the iteration from
  // the saturated vapour rarely settles within its kDirectSteps, and those evaluations are lost.
  // (A liquid's isentrope is steep in ln p, dh = v dp with v small, and the iteration from the
  // saturated liquid settles all the same.)
  constexpr double kDirectReach = 1.0;
  const bool direct_near =
      have_saturated_end &&
      (!vapour_side || std::fabs(value(Q::enthalpy, saturated_end) - h) <=
                           kDirectReach * saturated_end.v * value(Q::pressure, saturated_end));
  // The march up the isentrope (march_isentrope). A state it finds that checks and lies in
  // range by more than the range's slack, and above kFloorPressure by as much, is the one state
  // of the given values. Nearer an edge the searches below decide, as they did before the march:
  // they tell a state on the edge from one just beyond it by the isentrope's state on the edge,
  // and do not look below that pressure.
  auto march_from = [&](const Point& start, bool gas_start, Outcome& out) {
    double t_m = kNaN;
    double v_m = kNaN;
    const double reach = vapour_side ? kMarchReach : kMarchReachLiquid;
    if (!march_isentrope(w, h, s, start, gas_start, reach, t_m, v_m)) return false;
    Accepted<E> marched = accept_valid_only(job, t_m, v_m, PhaseDemand::stable, kDirectSteps);
    const double t_o = marched.outcome.t;
    const double p_o = -marched.outcome.z.Z2;
    if (!(marched.valid && t_o > min_temperature<E>() + kRangeSlackTemperature &&
          t_o < max_temperature<E>() - kRangeSlackTemperature &&
          p_o < max_pressure<E>() * (1.0 - kRangeSlackPressure) &&
          p_o > kFloorPressure * (1.0 + kRangeSlackPressure))) {
      return false;
    }
    out = marched.outcome;
    return true;
  };
  Outcome marched{};
  // A vapour-side entropy: the march from the saturated vapour first, or, above the saturated
  // vapour's entropy at the triple point, from the dilute gas of the given entropy at the triple
  // point's temperature (the saturated vapour there, expanded at that temperature by
  // ln v = (s - s_v)/R).
  if (vapour_side) {
    if (have_saturated_end) {
      if (march_from(saturated_end, false, marched)) return marched;
    } else if (table.at(table.t_min()).ok && s > table.node(N, T::kSv)) {
      const Point gas = w.at(table.t_min(), table.node(N, T::kVv) *
                                                std::exp((s - table.node(N, T::kSv)) /
                                                         E::gas_constant()));
      if (mechanically_stable(gas.z) && march_from(gas, true, marched)) return marched;
    }
  }
  if (direct_near) {
    w.note("the Newton iteration from the saturated state of the given entropy");
    Accepted<E> direct =
        accept_valid_only(job, saturated_end.t, saturated_end.v, PhaseDemand::stable, kDirectSteps);
    if (direct.valid) return direct.outcome;
  }
  // A liquid-side entropy whose iteration from the saturated liquid did not settle (the dense
  // fluid above the critical temperature, far up its isentrope): the march from there.
  if (!vapour_side && have_saturated_end && march_from(saturated_end, false, marched)) {
    return marched;
  }
  // A vapour-side entropy: the isentrope's state at 800 C bounds it from above (temperature and
  // enthalpy rise together along it there), and it is where a hot fluid's Newton iteration
  // starts well.
  if (vapour_side) {
    Job<E> inner{*pair_info(Pair::temperature_entropy), max_temperature<E>(), s, Phase::automatic, {}};
    const Outcome o = flash_temperature_value(inner);
    w.evaluations += inner.work.evaluations;
    if (o.kind == Kind::single_phase) {
      const Point top = w.at(o.t, o.v);
      if (value(Q::enthalpy, top) < h) {
        return no_state(Kind::out_of_range,
                        text("the enthalpy is above that of the given entropy at %.6g C",
                             max_temperature<E>()));
      }
      w.note("the Newton iteration from the state of the given entropy at the highest temperature");
      Accepted<E> direct = accept_valid_only(job, top.t, top.v, PhaseDemand::stable, kDirectSteps);
      if (direct.valid) return direct.outcome;
    }
  }
  // Else h along the isentrope from p_lo to 100 MPa (from the saturated state, once the enthalpy
  // is known not to lie above its top).
  if (have_saturated_end && above_the_top()) return no_state(Kind::out_of_range, kAboveTheTop);
  w.note("the isentrope in ln p");
  const PairInfo& ps_spec = *pair_info(Pair::pressure_entropy);
  // From the saturated state up the isentrope: each point by the Newton polish of the
  // pressure-entropy pair from the point before (the full flash where that does not settle), the
  // far end reached only if a step goes there.
  if (have_saturated_end) {
    Point cur = saturated_end;
    auto eval_warm = [&](double y, double& f, double& df) {
      const double p = std::exp(y);
      const Polished q = polish<E>(ps_spec, p, s, cur.t, cur.v);
      w.evaluations += q.evaluations;
      Point at{};
      if (q.converged && mechanically_stable(q.z)) {
        at = Point{q.t, q.v, q.z};
      } else {
        Job<E> inner{ps_spec, p, s, Phase::automatic, {}};
        const Outcome o = flash_pressure_value(inner);
        w.evaluations += inner.work.evaluations;
        if (o.kind != Kind::single_phase) return false;
        at = w.at(o.t, o.v);
      }
      cur = at;
      f = value(Q::enthalpy, at) - h;
      df = at.v * p;
      return std::isfinite(f) && std::isfinite(df);
    };
    const LazyRoot lr =
        newton_from_near_end(eval_warm, std::log(p_lo), std::log(max_pressure<E>()), 1e-5, 0.7);
    if (lr.found) {
      Accepted<E> acc = accept_valid_only(job, cur.t, cur.v, PhaseDemand::stable, kPolishSteps);
      if (acc.valid) return acc.outcome;
    }
  }
  Point last{};
  auto state_at = [&](double p, Point& out) {
    Job<E> inner{ps_spec, p, s, Phase::automatic, {}};
    const Outcome o = flash_pressure_value(inner);
    w.evaluations += inner.work.evaluations;
    if (o.kind != Kind::single_phase) return false;
    out = w.at(o.t, o.v);
    return true;
  };
  auto eval = [&](double y, double& f, double& df) {
    if (!state_at(std::exp(y), last)) return false;
    f = value(Q::enthalpy, last) - h;
    df = last.v * std::exp(y);
    return std::isfinite(f);
  };
  // The ends of the isentrope in range: just above the saturated state (or 1 Pa) and 100 MPa,
  // or where it meets 3.82 or 800 C first (the temperature-entropy flash there).
  auto end_state = [&](double p, double t_edge, Point& out, double& y) {
    if (p > 0.0 && state_at(p, out)) {
      y = std::log(p);
      return true;
    }
    Job<E> inner{*pair_info(Pair::temperature_entropy), t_edge, s, Phase::automatic, {}};
    const Outcome o = flash_temperature_value(inner);
    w.evaluations += inner.work.evaluations;
    if (o.kind != Kind::single_phase) return false;
    out = w.at(o.t, o.v);
    y = std::log(value(Q::pressure, out));
    return std::isfinite(y);
  };
  Point a{};
  Point b{};
  double ya = 0.0;
  double yb = 0.0;
  // The saturated state of the given entropy is the lower end itself where there is one: the
  // flash just above its pressure could round into the mixture.
  bool lower = false;
  if (have_saturated_end) {
    a = saturated_end;
    ya = std::log(p_lo);
    lower = true;
  } else {
    lower = end_state(p_lo, min_temperature<E>(), a, ya);
  }
  // Below the liquid's density maximum the temperature falls along the isentrope as the pressure
  // rises: there the isentrope may leave the range at 3.82 C instead of 800 C.
  bool upper = end_state(max_pressure<E>(), max_temperature<E>(), b, yb);
  if (upper && lower && !(yb > ya)) upper = false;
  if (!upper && lower) upper = end_state(0.0, min_temperature<E>(), b, yb) && yb > ya;
  if (!lower || !upper) {
    return no_state(Kind::out_of_range,
                    "no state in range has the given entropy at the ends of its isentrope");
  }
  const double fa = value(Q::enthalpy, a) - h;
  const double fb = value(Q::enthalpy, b) - h;
  if (fb < 0.0) {
    return no_state(Kind::out_of_range,
                    "the enthalpy is above that of the given entropy at the highest pressure");
  }
  if (fa > 0.0) {
    return no_state(Kind::out_of_range,
                    "the enthalpy is below that of the given entropy at the lowest pressure");
  }
  const Root r = bracketed_newton(eval, ya, fa, yb, fb, kNaN, 1e-12);
  if (!r.found) {
    // Below the liquid's density maximum the isentrope can leave the range (below 3.82 C) and
    // come back: the search in p cannot pass the gap, the Newton iteration from the nearer end
    // may.
    const Point& from = std::fabs(fa) < std::fabs(fb) ? a : b;
    w.note("the Newton iteration from the nearer end");
    Accepted<E> direct = accept_valid_only(job, from.t, from.v, PhaseDemand::stable, kPolishSteps);
    if (direct.valid) return direct.outcome;
    const Point& other = std::fabs(fa) < std::fabs(fb) ? b : a;
    direct = accept_valid_only(job, other.t, other.v, PhaseDemand::stable, kPolishSteps);
    if (direct.valid) return direct.outcome;
    return no_state(Kind::no_convergence, "no root on the isentrope");
  }
  if (last.v == 0.0 || std::log(-last.z.Z2) != r.y) state_at(std::exp(r.y), last);
  Accepted<E> acc = accept(job, last.t, last.v, PhaseDemand::stable);
  if (acc.valid || acc.outcome.kind == Kind::out_of_range) return acc.outcome;
  return no_state(Kind::no_convergence, "the root on the isentrope did not check");
}

// ---------------------------------------------------------------------------------------------
// A quality with a pressure or a temperature: the saturated states, no iteration.
template <EquationOfState E>
Outcome flash_quality(Job<E>& job) {
  const double x = job.x2;
  const bool by_pressure = job.info.q1 == Q::pressure;
  const CriticalPoint cp = E::critical_point();
  if (by_pressure) {
    if (!(job.x1 <= cp.p)) {
      return no_state(Kind::out_of_range,
                      text("the pressure %.12g Pa is above the critical pressure", job.x1));
    }
  } else if (!(job.x1 <= cp.t)) {
    return no_state(Kind::out_of_range,
                    text("the temperature %.12g C is above the critical temperature", job.x1));
  }
  const SaturatedStates sat = by_pressure ? saturation_at_pressure_polished<E>(job.x1)
                                          : E::saturation_at_temperature(job.x1);
  if (sat.status == SaturationStatus::below_triple_point) {
    return no_state(Kind::out_of_range,
                    text("the %s %.12g is below the triple point", by_pressure ? "pressure"
                                                                             : "temperature",
                         job.x1));
  }
  if (sat.status != SaturationStatus::ok) {
    return no_state(Kind::no_convergence, "the saturated states did not settle");
  }
  return two_phase_outcome(sat, x);
}

// ---------------------------------------------------------------------------------------------
// The flash of one request: estimates first for the new pairs, then the library's own start.
template <EquationOfState E>
Outcome flash(const Request& request) {
  const PairInfo* info = pair_info(request.pair);
  Job<E> job{*info, request.x1, request.x2, request.phase, {}};
  if (info->row != nullptr && request.pair > Pair::energy_volume &&
      (request.estimates.temperature || request.estimates.volume)) {
    const double t0 = info->q1 == Q::temperature ? request.x1
                                                  : request.estimates.temperature.value_or(100.0);
    const double v0 = info->q1 == Q::volume ? request.x1 : request.estimates.volume.value_or(1.0);
    job.work.note("the caller's estimates");
    Accepted<E> a = accept(job, t0, v0, job.demand());
    if (a.valid) {
      a.outcome.evaluations = job.work.evaluations;
      return a.outcome;
    }
  }
  Outcome o{};
  if (info->q2 == Q::quality) {
    o = flash_quality(job);
  } else if (request.pair == Pair::pressure_temperature) {
    o = flash_pressure_temperature(job);
  } else if (info->q1 == Q::temperature) {
    o = flash_temperature_value(job);
  } else if (info->q1 == Q::volume || info->q2 == Q::volume) {
    o = flash_volume_value(job);
  } else if (info->q1 == Q::pressure || info->q2 == Q::pressure) {
    o = flash_pressure_value(job);
  } else {
    o = flash_enthalpy_entropy(job);
  }
  o.evaluations = job.work.evaluations;
  if (o.kind == Kind::no_convergence) {
    o.reason = o.reason + " (tried: " + job.work.tried + ")";
  }
  return o;
}

}  // namespace hwprops::flash::detail
