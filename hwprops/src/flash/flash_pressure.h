// The flash of a pressure with an energy, enthalpy or entropy: a root in t along the isobar.
// See flash.h.
#pragma once

#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"
#include "flash_job.h"
#include "isobar_table.h"
#include "metastable_bounds.h"
#include "roots.h"

namespace hwprops::flash::detail {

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

}  // namespace hwprops::flash::detail
