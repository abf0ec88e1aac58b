// The flash of enthalpy with entropy: a root in ln p along the isentrope, each point the
// pressure-entropy flash. See flash.h.
#pragma once

#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"
#include "flash_job.h"
#include "flash_pressure.h"
#include "flash_temperature.h"
#include "roots.h"

namespace hwprops::flash::detail {

// ---------------------------------------------------------------------------------------------
// The mixture of an enthalpy and an entropy: its temperature settles at a Newton step below
// kMixtureStep, or where the mixture's enthalpy meets the given one to kMixtureRounding of the
// saturated enthalpies, within kMixtureSteps exact saturations.
// The rounding stop is at 1e-15 of the saturated enthalpies, about the rounding of the saturated
// states themselves: at a quality of 1e-4 the mixture's enthalpy moves by only about 1 J/kg a
// kelvin at the cold end, and a stop at 1e-14 ended the iteration 3e-8 K short there.
inline constexpr double kMixtureStep = 1e-10;  // K
inline constexpr double kMixtureRounding = 1e-15;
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

// The state of the given entropy at a pressure, or at a temperature, by that pair's own flash,
// its evaluations counted with the work's.
template <EquationOfState E>
Outcome pressure_entropy_state(Work<E>& w, double p, double s) {
  Job<E> inner{*pair_info(Pair::pressure_entropy), p, s, Phase::automatic, {}};
  const Outcome o = flash_pressure_value(inner);
  w.evaluations += inner.work.evaluations;
  return o;
}
template <EquationOfState E>
Outcome temperature_entropy_state(Work<E>& w, double t, double s) {
  Job<E> inner{*pair_info(Pair::temperature_entropy), t, s, Phase::automatic, {}};
  const Outcome o = flash_temperature_value(inner);
  w.evaluations += inner.work.evaluations;
  return o;
}

// The saturated entropy of the side at t less the given one. It keeps the latest saturated states
// it evaluated (sat).
template <EquationOfState E>
struct SaturatedEntropy {
  bool vapour_side;
  double s;
  SaturatedStates sat{};
  bool operator()(double t, double& gt) {
    sat = E::saturation_at_temperature(t);
    if (sat.status != SaturationStatus::ok) return false;
    gt = (vapour_side ? sat.s_vapour : sat.s_liquid) - s;
    return true;
  }
};

// The enthalpy of the mixture of the given entropy at t (the lever rule of the entropy) less the
// given one. It keeps the latest saturated states it evaluated (sat), from those it starts with.
template <EquationOfState E>
struct MixtureOnIsentrope {
  double h, s;
  SaturatedStates sat;
  bool operator()(double t, double& gt) {
    sat = E::saturation_at_temperature(t);
    if (sat.status != SaturationStatus::ok) return false;
    const double x = (s - sat.s_liquid) / (sat.s_vapour - sat.s_liquid);
    gt = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid) - h;
    return true;
  }
};

// The enthalpy along the isentrope less the given one, in y = ln p, up from the saturated state:
// each point by the Newton polish of the pressure-entropy pair from the point before (cur), the
// full flash where that does not settle.
template <EquationOfState E>
struct IsentropeFromSaturated {
  Work<E>& w;
  const PairInfo& ps;
  double h, s;
  Point cur;
  bool operator()(double y, double& f, double& df) {
    const double p = std::exp(y);
    const Polished q = polish<E>(ps, p, s, cur.t, cur.v);
    w.evaluations += q.evaluations;
    Point at{};
    if (q.converged && mechanically_stable(q.z)) {
      at = Point{q.t, q.v, q.z};
    } else {
      const Outcome o = pressure_entropy_state(w, p, s);
      if (o.kind != Kind::single_phase) return false;
      at = w.at(o.t, o.v);
    }
    cur = at;
    f = value(Q::enthalpy, at) - h;
    df = at.v * p;
    return std::isfinite(f) && std::isfinite(df);
  }
};

// The enthalpy along the isentrope less the given one, in y = ln p, each point by the
// pressure-entropy flash; it keeps the last point (last).
template <EquationOfState E>
struct IsentropeEnthalpy {
  Work<E>& w;
  double h, s;
  Point last{};
  bool state_at(double p, Point& out) const {
    const Outcome o = pressure_entropy_state(w, p, s);
    if (o.kind != Kind::single_phase) return false;
    out = w.at(o.t, o.v);
    return true;
  }
  bool operator()(double y, double& f, double& df) {
    if (!state_at(std::exp(y), last)) return false;
    f = value(Q::enthalpy, last) - h;
    df = last.v * std::exp(y);
    return std::isfinite(f);
  }
};

// ---------------------------------------------------------------------------------------------
// Enthalpy with entropy: along the isentrope the enthalpy rises with pressure (dh = v dp), so the
// pressure is the root of h(p, s) = h in ln p, each point the pressure-entropy flash. The isentrope
// meets the saturation line once, at the saturated state of the given entropy (vapour above the
// critical entropy, liquid below): above that state's enthalpy the state is single-phase at a
// higher pressure, below it a mixture whose enthalpy at the given entropy rises with temperature.
//
// In stages: the side of the line by the table's saturated state of the entropy, the mixture by
// the table's nodes, the exact saturated state and the mixture along the line, then the single
// phase (the march up the isentrope, the direct tries, the searches in ln p).
template <EquationOfState E>
class IsentropeFlash {
 public:
  explicit IsentropeFlash(Job<E>& job)
      : job_(job),
        w_(job.work),
        h_(job.x1),
        s_(job.x2),
        table_(T::instance()),
        vapour_side_(job.x2 >= table_.node(0, T::kSl)) {}

  Outcome solve() {
    t_e_ = vapour_side_ ? table_.invert(T::kSv, s_, 0, N) : table_.invert(T::kSl, s_, 0, N);
    if (below_triple_mixture()) {
      return no_state(Kind::out_of_range,
                      "the enthalpy is below that of the mixture of the given entropy at the "
                      "triple point");
    }
    saturated_end_by_table();
    if (!std::isnan(t_e_)) {
      Outcome mixture{};
      if (mixture_by_nodes<E>(h_, s_, vapour_side_, mixture)) return mixture;
    }
    if (!std::isnan(t_e_) && above_the_top()) return no_state(Kind::out_of_range, kAboveTheTop);
    if (!std::isnan(t_e_)) {
      Outcome decided{};
      if (saturated_end_exactly(decided)) return decided;
    }
    return single_phase();
  }

 private:
  using T = SatTable<E>;
  static constexpr int N = T::kIntervals;
  static constexpr const char* kAboveTheTop =
      "the enthalpy is above that of the given entropy at the highest pressure";

  // Below the mixture of the given entropy at the triple point by more than the table's error:
  // along the isentrope in the dome the enthalpy falls with the temperature, so the state would
  // lie below the triple point.
  bool below_triple_mixture() const {
    const double sl = table_.node(N, T::kSl);
    const double sv = table_.node(N, T::kSv);
    if (!(s_ > sl && s_ < sv)) return false;
    const double hl = table_.node(N, T::kHl);
    const double hv = table_.node(N, T::kHv);
    const double m = hl + (s_ - sl) / (sv - sl) * (hv - hl);
    return h_ < m - 1e-6 * std::fabs(hv);
  }

  // Clearly above the saturated state's enthalpy by the table: single phase, and the table's
  // saturated state (not exactly saturated, but below the given enthalpy on the isentrope's
  // near side) is start and lower end enough; no exact saturation is needed (t_e_ then NaN).
  void saturated_end_by_table() {
    if (!(!std::isnan(t_e_) && t_e_ < table_.t_c() - kExactNearCritical)) return;
    const auto st = table_.at(t_e_);
    const int fh = vapour_side_ ? T::kHv : T::kHl;
    const double v_e = st.f[vapour_side_ ? T::kVv : T::kVl];
    if (!(st.ok && h_ > above_table_guard(st.f[fh], st.dev[fh]))) return;
    const Point e = w_.at(t_e_, v_e);
    if (mechanically_stable(e.z) && value(Q::pressure, e) > 0.0 && value(Q::enthalpy, e) < h_) {
      saturated_end_ = e;
      have_saturated_end_ = true;
      p_lo_ = value(Q::pressure, e);
      t_e_ = kNaN;
    }
  }

  // An enthalpy above that of the given entropy at the highest pressure lies above the range
  // (along the isentrope h rises with p), and the search along the isentrope ends there: told by
  // the isentrope's state at that pressure (the same state that search ends at), where the
  // enthalpy is clearly above it, by more than a state of the range's slack in pressure could
  // make up. Asked before the costly searches only: the exact saturated state of the entropy
  // (several saturations, each microseconds near the critical point) and the walk up the
  // isentrope; asked once.
  bool above_the_top() {
    constexpr double kClearlyAbove = 1e-6;
    if (top_asked_) return false;
    top_asked_ = true;
    const Outcome top = pressure_entropy_state(w_, max_pressure<E>(), s_);
    return top.kind == Kind::single_phase &&
           h_ - value(Q::enthalpy, Point{top.t, top.v, top.z}) > kClearlyAbove * std::fabs(h_);
  }

  // The saturated state of the given entropy, exactly, by secant steps on the exact saturation;
  // below its enthalpy the mixture. True where that decides the outcome.
  bool saturated_end_exactly(Outcome& decided) {
    SaturatedEntropy<E> g{vapour_side_, s_};
    w_.note("the saturated state of the given entropy");
    InRootOfCriticalDistance<SaturatedEntropy<E>> gu{g, table_.t_c(), table_.t_min()};
    const Root r = saturated_entropy_root(gu);
    if (!r.found) return false;
    t_e_ = gu.t_at(r.y);
    if (g.sat.t != t_e_) g.sat = E::saturation_at_temperature(t_e_);
    const double h_e = vapour_side_ ? g.sat.h_vapour : g.sat.h_liquid;
    p_lo_ = g.sat.p;
    saturated_end_ = w_.at(g.sat.t, vapour_side_ ? g.sat.v_vapour : g.sat.v_liquid);
    have_saturated_end_ = true;
    if (!(h_ < h_e)) return false;
    decided = mixture_on_line(h_e, g.sat);
    return true;
  }

  // In u = sqrt(t_c - t), in which the saturated entropies are smooth up to the critical point:
  // the tolerance of 1e-9 K in t at the bracket's coldest end, tighter elsewhere. First from the
  // cubic through the table's nodes, inside the linear estimate's margin: the saturated entropy
  // is smooth and monotone in u there, and from a start this close the secant steps converge at
  // once (four saturations where the bracket from the linear estimate takes seven); then the
  // bracket of that margin; then, the table's estimate off by more than its margin, the whole
  // line.
  Root saturated_entropy_root(InRootOfCriticalDistance<SaturatedEntropy<E>>& gu) {
    const double t_c = table_.t_c();
    const double a = std::fmax(table_.t_min(), t_e_ - 0.05);
    const double b = std::fmin(t_c, t_e_ + 0.05);
    double ga = 0.0;
    double gb = 0.0;
    Root r{false, kNaN};
    const double ua = std::sqrt(t_c - a);
    const double ub = std::sqrt(t_c - b);
    double u_est = 0.0;
    double slope = 0.0;
    if (saturated_entropy_start<E>(table_, vapour_side_ ? T::kSv : T::kSl, s_, t_e_, u_est,
                                   slope)) {
      r = secant_from_estimate(gu, u_est, slope, ub, ua, 0.5e-9 / ua);
    }
    if (!r.found && gu(ua, ga) && gu(ub, gb)) {
      r = bracketed_secant(gu, ua, ga, ub, gb, 0.5e-9 / ua);
    }
    if (!r.found) {
      const double u_min = std::sqrt(t_c - table_.t_min());
      if (gu(u_min, ga) && gu(0.0, gb)) {
        r = bracketed_secant(gu, u_min, ga, 0.0, gb, 0.5e-9 / u_min);
      }
    }
    return r;
  }

  // The mixture's enthalpy at node k of the table less the given one, and its slope v_mix dp/dt.
  double node_mixture(int k) const {
    const double sl = table_.node(k, T::kSl);
    const double sv = table_.node(k, T::kSv);
    const double hl = table_.node(k, T::kHl);
    return hl + (s_ - sl) / (sv - sl) * (table_.node(k, T::kHv) - hl) - h_;
  }
  double node_slope(int k) const {
    return mixture_slope(s_, table_.node(k, T::kSl), table_.node(k, T::kSv),
                         table_.node(k, T::kVl), table_.node(k, T::kVv));
  }
  double sat_slope(const SaturatedStates& at) const {
    return mixture_slope(s_, at.s_liquid, at.s_vapour, at.v_liquid, at.v_vapour);
  }

  // The mixture below the saturated state of the entropy (of enthalpy h_e, its states sat): the
  // temperature at which the lever rule of the entropy gives h. The bracket from the table's
  // nodes, which are the equation's own saturated states: the warmest node below t_e whose
  // mixture lies at or below h, and the node above it (or t_e itself). The secant then starts
  // within one interval of the root instead of on the whole line.
  Outcome mixture_on_line(double h_e, const SaturatedStates& sat) {
    w_.note("the mixture along the saturation line");
    MixtureOnIsentrope<E> gm{h_, s_, sat};
    const double d_e = sat_slope(gm.sat);
    MixtureEnd hi{t_e_, h_e - h_, d_e};
    MixtureEnd lo{kNaN, kNaN, kNaN};
    for (int k = 1; k <= N; ++k) {
      const double t_k = k == N ? table_.t_min() : table_.t_of(static_cast<double>(k) / N);
      if (!(t_k < t_e_)) continue;
      const double g_k = node_mixture(k);
      if (!std::isfinite(g_k)) break;
      if (g_k <= 0.0) {
        lo = {t_k, g_k, node_slope(k)};
        break;
      }
      hi = {t_k, g_k, node_slope(k)};
    }
    if (std::isnan(lo.t)) {
      // No node decided (or the given entropy is off the table): the whole line, exactly.
      double g0 = 0.0;
      if (!gm(table_.t_min(), g0)) return no_state(Kind::no_convergence, "no saturation");
      lo = {table_.t_min(), g0, sat_slope(gm.sat)};
      hi = {t_e_, h_e - h_, d_e};
    }
    if (lo.g > 0.0) {
      return no_state(Kind::out_of_range,
                      "the enthalpy is below that of the mixture of the given entropy at the "
                      "triple point");
    }
    // Newton steps from the cubic through the bracket's ends first; the secant where they do not
    // settle.
    Outcome mixture{};
    if (mixture_newton<E>(h_, s_, lo, hi, mixture)) return mixture;
    const Root m = bracketed_secant(gm, lo.t, lo.g, hi.t, hi.g, 1e-10);
    if (!m.found) return no_state(Kind::no_convergence, "the mixture did not settle");
    if (gm.sat.t != m.y) gm.sat = E::saturation_at_temperature(m.y);
    const double x = (s_ - gm.sat.s_liquid) / (gm.sat.s_vapour - gm.sat.s_liquid);
    if (!(x >= 0.0 && x <= 1.0)) return no_state(Kind::no_convergence, "the mixture did not settle");
    return two_phase_outcome(gm.sat, x);
  }

  // The march up the isentrope (march_isentrope). A state it finds that checks and lies in
  // range by more than the range's slack, and above kFloorPressure by as much, is the one state
  // of the given values. Nearer an edge the searches decide, as they did before the march: they
  // tell a state on the edge from one just beyond it by the isentrope's state on the edge, and
  // do not look below that pressure.
  bool march_from(const Point& start, bool gas_start, Outcome& out) {
    double t_m = kNaN;
    double v_m = kNaN;
    const double reach = vapour_side_ ? kMarchReach : kMarchReachLiquid;
    if (!march_isentrope(w_, h_, s_, start, gas_start, reach, t_m, v_m)) return false;
    Accepted<E> marched = accept_valid_only(job_, t_m, v_m, PhaseDemand::stable, kDirectSteps);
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
  }

  // A vapour-side entropy: the march from the saturated vapour first, or, above the saturated
  // vapour's entropy at the triple point, from the dilute gas of the given entropy at the triple
  // point's temperature (the saturated vapour there, expanded at that temperature by
  // ln v = (s - s_v)/R).
  bool march_on_vapour_side(Outcome& out) {
    if (have_saturated_end_) return march_from(saturated_end_, false, out);
    if (!(table_.at(table_.t_min()).ok && s_ > table_.node(N, T::kSv))) return false;
    const Point gas = w_.at(table_.t_min(), table_.node(N, T::kVv) *
                                                std::exp((s_ - table_.node(N, T::kSv)) /
                                                         E::gas_constant()));
    return mechanically_stable(gas.z) && march_from(gas, true, out);
  }

  // Single phase. One state at most has the given values (along the isentrope h rises with p),
  // so a Newton polish from the saturated state of the given entropy that ends on a valid state
  // in range has found it: the short way, tried first (on the vapour side after the march).
  // On the vapour side only from near it, though: where the first step of the search in ln p
  // (dh = v dp) already moves the pressure by more than kDirectReach, the iteration from the
  // saturated vapour rarely settles within its kDirectSteps, and those evaluations are lost.
  // (A liquid's isentrope is steep in ln p, dh = v dp with v small, and the iteration from the
  // saturated liquid settles all the same.)
  Outcome single_phase() {
    constexpr double kDirectReach = 1.0;
    const bool direct_near =
        have_saturated_end_ &&
        (!vapour_side_ || std::fabs(value(Q::enthalpy, saturated_end_) - h_) <=
                              kDirectReach * saturated_end_.v * value(Q::pressure, saturated_end_));
    Outcome marched{};
    if (vapour_side_ && march_on_vapour_side(marched)) return marched;
    if (direct_near) {
      w_.note("the Newton iteration from the saturated state of the given entropy");
      Accepted<E> direct = accept_valid_only(job_, saturated_end_.t, saturated_end_.v,
                                             PhaseDemand::stable, kDirectSteps);
      if (direct.valid) return direct.outcome;
    }
    // A liquid-side entropy whose iteration from the saturated liquid did not settle (the dense
    // fluid above the critical temperature, far up its isentrope): the march from there.
    if (!vapour_side_ && have_saturated_end_ && march_from(saturated_end_, false, marched)) {
      return marched;
    }
    if (vapour_side_) {
      Outcome decided{};
      if (from_the_hottest(decided)) return decided;
    }
    // Else h along the isentrope from p_lo to 100 MPa (from the saturated state, once the
    // enthalpy is known not to lie above its top).
    if (have_saturated_end_ && above_the_top()) return no_state(Kind::out_of_range, kAboveTheTop);
    w_.note("the isentrope in ln p");
    if (have_saturated_end_) {
      Outcome found{};
      if (up_from_saturated_end(found)) return found;
    }
    return over_the_isentrope();
  }

  // A vapour-side entropy: the isentrope's state at 800 C bounds it from above (temperature and
  // enthalpy rise together along it there), and it is where a hot fluid's Newton iteration
  // starts well. True where that decides the outcome.
  bool from_the_hottest(Outcome& decided) {
    const Outcome o = temperature_entropy_state(w_, max_temperature<E>(), s_);
    if (o.kind != Kind::single_phase) return false;
    const Point top = w_.at(o.t, o.v);
    if (value(Q::enthalpy, top) < h_) {
      decided = no_state(Kind::out_of_range,
                         text("the enthalpy is above that of the given entropy at %.6g C",
                              max_temperature<E>()));
      return true;
    }
    w_.note("the Newton iteration from the state of the given entropy at the highest temperature");
    Accepted<E> direct = accept_valid_only(job_, top.t, top.v, PhaseDemand::stable, kDirectSteps);
    if (!direct.valid) return false;
    decided = direct.outcome;
    return true;
  }

  // From the saturated state up the isentrope (IsentropeFromSaturated), the far end reached only
  // if a step goes there.
  bool up_from_saturated_end(Outcome& found) {
    IsentropeFromSaturated<E> g{w_, *pair_info(Pair::pressure_entropy), h_, s_, saturated_end_};
    const LazyRoot lr =
        newton_from_near_end(g, std::log(p_lo_), std::log(max_pressure<E>()), 1e-5, 0.7);
    if (!lr.found) return false;
    Accepted<E> acc = accept_valid_only(job_, g.cur.t, g.cur.v, PhaseDemand::stable, kPolishSteps);
    if (!acc.valid) return false;
    found = acc.outcome;
    return true;
  }

  // An end of the isentrope in range: at the pressure p where it has a state there, else where
  // it meets the temperature t_edge (the temperature-entropy flash there).
  bool end_state(const IsentropeEnthalpy<E>& g, double p, double t_edge, Point& out, double& y) {
    if (p > 0.0 && g.state_at(p, out)) {
      y = std::log(p);
      return true;
    }
    const Outcome o = temperature_entropy_state(w_, t_edge, s_);
    if (o.kind != Kind::single_phase) return false;
    out = w_.at(o.t, o.v);
    y = std::log(value(Q::pressure, out));
    return std::isfinite(y);
  }

  // The search in ln p between the ends of the isentrope in range: just above the saturated
  // state (or 1 Pa) and 100 MPa, or where it meets 3.82 or 800 C first.
  Outcome over_the_isentrope() {
    IsentropeEnthalpy<E> g{w_, h_, s_};
    Point a{};
    Point b{};
    double ya = 0.0;
    double yb = 0.0;
    // The saturated state of the given entropy is the lower end itself where there is one: the
    // flash just above its pressure could round into the mixture.
    bool lower = false;
    if (have_saturated_end_) {
      a = saturated_end_;
      ya = std::log(p_lo_);
      lower = true;
    } else {
      lower = end_state(g, p_lo_, min_temperature<E>(), a, ya);
    }
    // Below the liquid's density maximum the temperature falls along the isentrope as the
    // pressure rises: there the isentrope may leave the range at 3.82 C instead of 800 C.
    bool upper = end_state(g, max_pressure<E>(), max_temperature<E>(), b, yb);
    if (upper && lower && !(yb > ya)) upper = false;
    if (!upper && lower) upper = end_state(g, 0.0, min_temperature<E>(), b, yb) && yb > ya;
    if (!lower || !upper) {
      return no_state(Kind::out_of_range,
                      "no state in range has the given entropy at the ends of its isentrope");
    }
    const double fa = value(Q::enthalpy, a) - h_;
    const double fb = value(Q::enthalpy, b) - h_;
    if (fb < 0.0) return no_state(Kind::out_of_range, kAboveTheTop);
    if (fa > 0.0) {
      return no_state(Kind::out_of_range,
                      "the enthalpy is below that of the given entropy at the lowest pressure");
    }
    const Root r = bracketed_newton(g, ya, fa, yb, fb, kNaN, 1e-12);
    if (!r.found) return from_nearer_end(a, fa, b, fb);
    if (g.last.v == 0.0 || std::log(-g.last.z.Z2) != r.y) g.state_at(std::exp(r.y), g.last);
    Accepted<E> acc = accept(job_, g.last.t, g.last.v, PhaseDemand::stable);
    if (acc.valid || acc.outcome.kind == Kind::out_of_range) return acc.outcome;
    return no_state(Kind::no_convergence, "the root on the isentrope did not check");
  }

  // Below the liquid's density maximum the isentrope can leave the range (below 3.82 C) and come
  // back: the search in p cannot pass the gap, the Newton iteration from the nearer end may.
  Outcome from_nearer_end(const Point& a, double fa, const Point& b, double fb) {
    const Point& from = std::fabs(fa) < std::fabs(fb) ? a : b;
    w_.note("the Newton iteration from the nearer end");
    Accepted<E> direct = accept_valid_only(job_, from.t, from.v, PhaseDemand::stable, kPolishSteps);
    if (direct.valid) return direct.outcome;
    const Point& other = std::fabs(fa) < std::fabs(fb) ? b : a;
    direct = accept_valid_only(job_, other.t, other.v, PhaseDemand::stable, kPolishSteps);
    if (direct.valid) return direct.outcome;
    return no_state(Kind::no_convergence, "no root on the isentrope");
  }

  Job<E>& job_;
  Work<E>& w_;
  const double h_;
  const double s_;
  const T& table_;
  const bool vapour_side_;
  double t_e_ = kNaN;  // the temperature of the saturated state of the entropy, while sought
  double p_lo_ = kFloorPressure;
  Point saturated_end_{};
  bool have_saturated_end_ = false;
  bool top_asked_ = false;
};

template <EquationOfState E>
Outcome flash_enthalpy_entropy(Job<E>& job) {
  return IsentropeFlash<E>(job).solve();
}

}  // namespace hwprops::flash::detail
