// The flash of each kind of pair, as templates over the equation of state. See flash.h.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>

#include "flash_impl.h"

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

// The range an equation's flash searches and reports: the library's (kMinTemperature,
// kMaxTemperature, kMaxPressure) unless the equation's policy gives its own.
template <EquationOfState E>
constexpr double min_temperature() noexcept {
  if constexpr (requires { E::min_temperature(); }) return E::min_temperature();
  return kMinTemperature;
}
template <EquationOfState E>
constexpr double max_temperature() noexcept {
  if constexpr (requires { E::max_temperature(); }) return E::max_temperature();
  return kMaxTemperature;
}
template <EquationOfState E>
constexpr double max_pressure() noexcept {
  if constexpr (requires { E::max_pressure(); }) return E::max_pressure();
  return kMaxPressure;
}

template <EquationOfState E>
bool in_range(double t, double p, bool stretched_allowed) noexcept {
  if (!(t >= min_temperature<E>() - kRangeSlackTemperature &&
        t <= max_temperature<E>() + kRangeSlackTemperature)) {
    return false;
  }
  if (!(p <= max_pressure<E>() * (1.0 + kRangeSlackPressure))) return false;
  return stretched_allowed ? std::isfinite(p) : p > 0.0;
}

// Secant search with a bracket for a function without a slope (the mixture's value along the
// saturation line, a slope's zero): Illinois steps inside [lo, hi], g(lo) and g(hi) of opposite
// signs. Stops when the bracket or the step is below dy.
template <class G>
Root bracketed_secant(G&& g, double lo, double glo, double hi, double ghi, double dy) {
  if (glo == 0.0) return {true, lo};
  if (ghi == 0.0) return {true, hi};
  if ((glo > 0.0) == (ghi > 0.0) || !std::isfinite(glo) || !std::isfinite(ghi)) {
    return {false, kNaN};
  }
  int side = 0;
  for (int i = 0; i < kRootSteps; ++i) {
    double y = (lo * ghi - hi * glo) / (ghi - glo);
    if (!(y > std::fmin(lo, hi) && y < std::fmax(lo, hi))) y = 0.5 * (lo + hi);
    double gy = 0.0;
    if (!g(y, gy) || !std::isfinite(gy)) return {false, kNaN};
    if (gy == 0.0) return {true, y};
    if ((gy > 0.0) == (ghi > 0.0)) {
      hi = y;
      ghi = gy;
      if (side == -1) glo *= 0.5;
      side = -1;
    } else {
      lo = y;
      glo = gy;
      if (side == 1) ghi *= 0.5;
      side = 1;
    }
    if (std::fabs(hi - lo) <= dy) return {true, (lo * ghi - hi * glo) / (ghi - glo)};
  }
  return {false, kNaN};
}

// Newton from the near end of a bracket whose far end is evaluated only if a step reaches it: the
// search along an isobar from the saturation, where the value there is known to lie on one side
// of the target and the far end of the range costs a volume solve of its own. eval(y) gives the
// value and slope. Fails (found false, far_same_side true) when the far end lies on the near
// end's side: no root in the range.
struct LazyRoot {
  bool found;
  bool far_same_side;
  double y;
};
template <class Eval>
LazyRoot newton_from_near_end(Eval&& eval, double y_near, double y_far, double dy,
                              double max_step = std::numeric_limits<double>::infinity()) {
  double f = 0.0;
  double df = 0.0;
  if (!eval(y_near, f, df)) return {false, false, kNaN};
  if (f == 0.0) return {true, false, y_near};
  const bool near_positive = f > 0.0;
  double a = y_near;  // the latest point on the near end's side
  double b = y_far;   // the far end, or the latest point beyond the root
  bool b_known = false;
  double y = y_near;
  for (int i = 0; i < kRootSteps; ++i) {
    double newton = f / df;
    // A step kept to max_step: the next point starts from this one.
    if (std::fabs(newton) > max_step) newton = newton > 0.0 ? max_step : -max_step;
    double next = y - newton;
    const bool inside = std::isfinite(next) && (next - a) * (next - b) < 0.0;
    if (!inside) next = b_known ? 0.5 * (a + b) : b;
    if (b_known && std::fabs(next - y) > 0.75 * std::fabs(b - a)) next = 0.5 * (a + b);
    const double step = std::fabs(next - y);
    y = next;
    if (!eval(y, f, df)) {
      if (!b_known && y == y_far) return {false, false, kNaN};
      // Not usable: pull back toward the near side.
      b = y;
      b_known = true;
      y = 0.5 * (a + b);
      if (!eval(y, f, df)) return {false, false, kNaN};
    }
    if (f == 0.0) return {true, false, y};
    if ((f > 0.0) == near_positive) {
      if (!b_known && y == y_far) return {false, true, kNaN};
      a = y;
    } else {
      b = y;
      b_known = true;
    }
    if (b_known && (step <= dy || std::fabs(b - a) <= dy)) return {true, false, y};
  }
  return {false, false, kNaN};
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
// hundred.
inline constexpr double kSettledPressure = 1e-12;
inline constexpr double kPolishedNearCritical = 1e-5;  // K

// The evaluation limit of a direct Newton iteration tried before a bracketed search.
inline constexpr std::int32_t kDirectSteps = 10;

template <EquationOfState E>
SaturatedStates saturation_at_pressure_polished(double p) {
  using T = SatTable<E>;
  const T& table = T::instance();
  const CriticalPoint cp = E::critical_point();
  if (!(p > 0.0 && p < cp.p)) return E::saturation_at_pressure(p);
  double t = table.invert(T::kLnP, std::log(p), 0, T::kIntervals);
  if (!(t > table.t_min() && t < table.t_c() - kPolishedNearCritical)) {
    return E::saturation_at_pressure(p);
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

template <EquationOfState E>
Accepted<E> accept(Job<E>& job, double t, double v, PhaseDemand demand,
                   std::int32_t max_steps = kPolishSteps) {
  const Polished p = polish<E>(job.info, job.x1, job.x2, t, v, max_steps);
  job.work.evaluations += p.evaluations;
  if (!p.converged) {
    return {false, RootVerdict::undefined, no_state(Kind::no_convergence, "the Newton polish")};
  }
  const RootVerdict verdict = E::check(p.t, p.v, p.z, demand);
  if (verdict != RootVerdict::valid) return {false, verdict, no_state(Kind::no_convergence, {})};
  const double pressure = -p.z.Z2;
  // A stretched liquid (p <= 0) is at best metastable: returned only for the forced liquid.
  const bool stretched_allowed = demand == PhaseDemand::liquid;
  if (!in_range<E>(p.t, pressure, stretched_allowed)) {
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
  job.work.note(text("a metastable %s from the saturated %s", vapour ? "vapour" : "liquid",
                     vapour ? "vapour" : "liquid"));
  // A metastable state the iteration reaches from the saturated one lies near it; one it does
  // not reach within kMetastableSteps is not looked for further.
  return accept(job, sat.t, v, job.demand(), kMetastableSteps);
}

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

// Newton in one variable inside a bracket, as bracketed_newton, but handing on a start for the
// polish as soon as the value at a point is within `near` of the given one: the Newton step
// from there, not evaluated, meets the polish's tolerance (its residual is of the order of the
// square of this one), and the polish evaluates it anyway. The step is taken only where it stays
// inside the bracket; otherwise the search goes on.
template <class Eval>
Root near_root_in_bracket(Eval&& eval, double ya, double fa, double yb, double fb, double y0,
                          double near) {
  if (fa == 0.0) return {true, ya};
  if (fb == 0.0) return {true, yb};
  if ((fa > 0.0) == (fb > 0.0) || !std::isfinite(fa) || !std::isfinite(fb)) return {false, kNaN};
  double lo = fa < 0.0 ? ya : yb;
  double hi = fa < 0.0 ? yb : ya;
  double y = (y0 > std::fmin(ya, yb) && y0 < std::fmax(ya, yb)) ? y0 : 0.5 * (ya + yb);
  double last_step = std::fabs(yb - ya);
  for (int i = 0; i < kRootSteps; ++i) {
    double f = 0.0;
    double df = 0.0;
    if (!eval(y, f, df) || !std::isfinite(f)) {
      const double mid = 0.5 * (lo + hi);
      if (y == mid) return {false, kNaN};
      y = mid;
      continue;
    }
    if (f == 0.0) return {true, y};
    if (f < 0.0) {
      lo = y;
    } else {
      hi = y;
    }
    double next = y - f / df;
    const bool inside = std::isfinite(next) && (next - lo) * (next - hi) < 0.0;
    if (inside && std::fabs(f) <= near) return {true, next};
    if (!inside || std::fabs(next - y) > 0.5 * last_step) next = 0.5 * (lo + hi);
    last_step = std::fabs(next - y);
    if (last_step == 0.0 || next == lo || next == hi) return {true, y};
    y = next;
  }
  return {false, kNaN};
}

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
    const Accepted<E> a = accept(job, t, v, PhaseDemand::stable);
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
      Accepted<E> a = accept(job, t, v, PhaseDemand::stable);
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
        Accepted<E> acc = accept(job, t, v, PhaseDemand::stable);
        const IsothermPiece<E> piece{std::log(floor_v), std::log(vv), a, b};
        if ((!acc.valid || !between(acc.outcome.v, a, b)) && root_in(piece, v)) {
          acc = accept(job, t, v, PhaseDemand::stable);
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
  auto solve_between = [&](double ta, double tb, double& t) {
    const Point a = w.at(ta, v);
    const Point b = w.at(tb, v);
    const Root r = bracketed_newton(eval, ta, f_at(a), tb, f_at(b), kNaN, 1e-9);
    if (!r.found) return false;
    t = r.y;
    return true;
  };

  // The mixture: pressure given, by the saturation at that pressure; otherwise the temperature at
  // which the mixture of volume v has the given value, by secant steps on exact saturations from
  // the table's estimate.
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
      const double guard = 4.0 * (s_a.dev[T::field(q, false)] + s_a.dev[T::field(q, true)]) +
                           1e-6 * std::fabs(s_a.f[T::field(q, true)]);
      if (s_a.ok && g_a > guard) return false;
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
      const Point hi = w.at(max_temperature<E>(), v);
      if (f_at(hi) < 0.0) {
        answer = no_state(Kind::out_of_range,
                          text("the %s %.12g is above that at %.6g C on the given volume",
                               quantity_name(q), target, max_temperature<E>()));
        return true;
      }
      double t = 0.0;
      if (solve_between(t_lo, max_temperature<E>(), t) && take(t, answer)) found = true;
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
        if (f_at(in) <= 0.0 && solve_between(t_in, t_lo, t) && take(t, answer)) found = true;
      }
    }
    if (!found && dome && !tried_mixture && mixture(answer)) found = true;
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
            if (solve_between(ta, tb, t) && take(t, answer)) found = true;
          }
        }
      }
    }
    return found;
  };
  if (!pass(t_b) && dome && !(answer.kind == Kind::out_of_range && !answer.reason.empty())) {
    // The table's boundary may be off near the critical point: the exact one, where the
    // saturated volume of the isochore's side is the given volume.
    const bool vapour = v >= cp.v;
    auto g = [&](double t, double& gt) {
      const SaturatedStates sat = E::saturation_at_temperature(t);
      if (sat.status != SaturationStatus::ok) return false;
      gt = (vapour ? sat.v_vapour : sat.v_liquid) - v;
      return true;
    };
    const double a = std::fmax(table.t_min(), t_b - 2.0);
    const double b = table.t_c();
    double ga = 0.0;
    double gb = 0.0;
    w.note("the exact boundary of the dome");
    if (g(a, ga) && g(b, gb)) {
      const Root r = bracketed_secant(g, a, ga, b, gb, 1e-10);
      if (r.found) pass(r.y);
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
          // The mixture is made of the equation's saturated states at p as saturation_at_pressure
          // gives them, to the bit; they decide once more where the given value is at an end.
          const SaturatedStates exact_sat = saturation_at_pressure_polished<E>(p);
          if (exact_sat.status == SaturationStatus::ok) {
            const double xl = sat_value(q, exact_sat, false);
            const double xv = sat_value(q, exact_sat, true);
            if (target >= xl && target <= xv) {
              return two_phase_outcome(exact_sat, (target - xl) / (xv - xl));
            }
            sat = exact_sat;
            liquid = target < xl;
            vapour = target > xv;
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
      // The given values fix one state on the isobar (its energy, enthalpy and entropy rise with
      // temperature), so the Newton iteration of the pair from the saturated state of the side,
      // if it ends on a valid state on that side, has found it: a few evaluations where the
      // state is near the line, tried with a short limit first.
      if (dome && std::isfinite(seed_at_saturation)) {
        Accepted<E> d = accept(job, from_low ? ta : tb, seed_at_saturation, PhaseDemand::stable,
                               kDirectSteps);
        const bool on_side = d.valid && (from_low ? d.outcome.t >= ta - 1e-6
                                                  : d.outcome.t <= tb + 1e-6);
        if (on_side) return d.outcome;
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
            Accepted<E> d = accept(job, t_guess, v_start, PhaseDemand::stable, kDirectSteps);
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
            Accepted<E> d = accept(job, t_guess, ip.point.v, PhaseDemand::stable, kDirectSteps);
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
                        text(from_low ? "the %s %.12g is above that at %.6g C on the given pressure"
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
                      text("the %s %.12g is below that at %.6g C on the given pressure",
                           quantity_name(q), target, min_temperature<E>()));
    }
    if (fb < 0.0) {
      retry = !exact && dome;
      return no_state(Kind::out_of_range,
                      text("the %s %.12g is above that at %.6g C on the given pressure",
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
  if (retry) o = pass(true, retry);
  if (forced && dome) {
    // A forced phase: the stable state if it is of that phase, else a metastable one.
    const bool liquid_state = o.kind == Kind::single_phase && have_sat && o.t <= sat.t;
    const bool vapour_state = o.kind == Kind::single_phase && have_sat && o.t >= sat.t;
    if ((job.phase == Phase::liquid && liquid_state) ||
        (job.phase == Phase::vapour && vapour_state)) {
      return o;
    }
    if (have_sat) {
      Accepted<E> m = metastable_on_branch(job, sat);
      if (m.valid) return m.outcome;
    }
    if (o.kind == Kind::single_phase) return o;
    return no_state(Kind::no_convergence, "no state of the phase asked for has the given values");
  }
  return o;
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
    if (st.ok && h > st.f[fh] + 4.0 * st.dev[fh] + 1e-6 * std::fabs(st.f[fh])) {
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
    if (gu(ua, ga) && gu(ub, gb)) r = bracketed_secant(gu, ua, ga, ub, gb, 0.5e-9 / ua);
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
        double t_hi = t_e;
        double g_hi = h_e - h;
        double t_lo = kNaN;
        double g_lo = kNaN;
        for (int k = 1; k <= N; ++k) {
          const double t_k = k == N ? table.t_min() : table.t_of(static_cast<double>(k) / N);
          if (!(t_k < t_e)) continue;
          const double g_k = node_mixture(k);
          if (!std::isfinite(g_k)) break;
          if (g_k <= 0.0) {
            t_lo = t_k;
            g_lo = g_k;
            break;
          }
          t_hi = t_k;
          g_hi = g_k;
        }
        if (std::isnan(t_lo)) {
          // No node decided (or the given entropy is off the table): the whole line, exactly.
          double g0 = 0.0;
          if (!gm(table.t_min(), g0)) return no_state(Kind::no_convergence, "no saturation");
          t_lo = table.t_min();
          g_lo = g0;
          t_hi = t_e;
          g_hi = h_e - h;
        }
        if (g_lo > 0.0) {
          return no_state(Kind::out_of_range,
                          "the enthalpy is below that of the mixture of the given entropy at "
                          "the triple point");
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
  // in range has found it: the short way, tried first.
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
  if (direct_near) {
    w.note("the Newton iteration from the saturated state of the given entropy");
    Accepted<E> direct =
        accept(job, saturated_end.t, saturated_end.v, PhaseDemand::stable, kDirectSteps);
    if (direct.valid) return direct.outcome;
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
      Accepted<E> direct = accept(job, top.t, top.v, PhaseDemand::stable, kDirectSteps);
      if (direct.valid) return direct.outcome;
    }
  }
  // Else h along the isentrope from p_lo to 100 MPa.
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
      Accepted<E> acc = accept(job, cur.t, cur.v, PhaseDemand::stable);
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
    Accepted<E> direct = accept(job, from.t, from.v, PhaseDemand::stable);
    if (direct.valid) return direct.outcome;
    const Point& other = std::fabs(fa) < std::fabs(fb) ? b : a;
    direct = accept(job, other.t, other.v, PhaseDemand::stable);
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
