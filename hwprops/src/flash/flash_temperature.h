// The flash of a temperature with an energy, enthalpy or entropy: roots in ln v along the
// isotherm. See flash.h.
#pragma once

#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"
#include "flash_job.h"
#include "metastable_bounds.h"
#include "roots.h"

namespace hwprops::flash::detail {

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

}  // namespace hwprops::flash::detail
