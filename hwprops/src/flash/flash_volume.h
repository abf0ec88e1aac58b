// The flash of a volume with a pressure, energy, enthalpy or entropy: roots in t along the
// isochore. See flash.h.
#pragma once

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"
#include "flash_job.h"
#include "roots.h"

namespace hwprops::flash::detail {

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

}  // namespace hwprops::flash::detail
