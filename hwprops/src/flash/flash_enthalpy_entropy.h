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

}  // namespace hwprops::flash::detail
