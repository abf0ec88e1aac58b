// Where the metastable states of a forced phase end, on an isobar below the critical pressure.
//
// A forced liquid whose stable state is no liquid is looked for among the superheated liquid,
// from the saturated liquid at the given pressure up the isobar to the liquid spinodal; a forced
// vapour among the subcooled vapour, from the saturated vapour down to the vapour spinodal or to
// the lowest temperature of the range. Both are mechanically and thermally stable (dp/dv < 0,
// cv > 0), so cp > 0 there and the energy, enthalpy and entropy rise with temperature along the
// isobar: the values of the superheated liquid lie between the saturated liquid's and the
// liquid spinodal's on that isobar, those of the subcooled vapour between the vapour spinodal's
// (or the state's at the lowest temperature) and the saturated vapour's. A value beyond that end
// has no metastable state of the phase, and the Newton iteration from the saturated state cannot
// find one: the flash refuses it without the try.
//
// The ends come from a table, built once per equation at first use from the equation's own
// spinodals (a few milliseconds): the spinodals at nodes equally spaced in
// u = sqrt((t_c - t)/(t_c - t_min)) below the critical temperature, with their pressures and
// values. The spinodal pressures rise with temperature, so the nodes whose pressures bracket the
// given one bracket the temperature where the isobar meets the spinodal, and the larger (liquid)
// or smaller (vapour) of the two nodes' values, widened by a guard, bounds the value there. The
// guard is four times the largest excess of a half-way node's value over its interval's bound,
// measured when the table is built, and a millionth of the largest value besides (the solver's
// tolerance is far smaller). Below the vapour spinodal's pressure at the lowest temperature the
// subcooled vapour reaches that temperature: a second table, in ln p, holds the vapour's values
// there, linear between nodes with a guard measured the same way. Where a table does not reach
// (near the critical point, or the liquid spinodal in tension) or was not built (an equation
// without spinodals), nothing is refused.
#pragma once

#include <hwprops/phase_equilibrium.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

#include "flash_impl.h"

namespace hwprops::flash::detail {

template <class E>
concept HasSpinodals = requires(double t) {
  { E::spinodals(t) } -> std::same_as<Spinodals>;
};

template <EquationOfState E>
class MetastableBounds {
 public:
  static constexpr int kIntervals = 40;     // of the spinodal table, in u
  static constexpr int kLowIntervals = 24;  // of the vapour table at the lowest temperature
  // A value within this (relative to the saturated values) of a saturated state is never refused:
  // the iteration from that state may settle on it.
  static constexpr double kEndMargin = 1e-6;

  static const MetastableBounds& instance() {
    static const MetastableBounds table;
    return table;
  }

  // No superheated liquid on the isobar p has a value of q above this; +inf where not known.
  double liquid_upper(Q q, double p) const noexcept {
    const int f = field(q);
    if (f < 0 || first_l_ >= kNodes - 1 || !(p >= p_l_[first_l_] && p <= p_l_[kNodes - 1])) {
      return kInf;
    }
    const int i = interval(p_l_, first_l_, p);
    return std::max(q_l_[f][i], q_l_[f][i + 1]) + guard_l_[f];
  }

  // The pieces of an isotherm below the critical temperature whose values the table bounds: the
  // metastable liquid (saturated liquid to liquid spinodal), the metastable vapour (vapour
  // spinodal to saturated vapour) and the stable liquid (saturated liquid to the highest
  // pressure).
  enum Piece { kMetastableLiquid, kMetastableVapour, kStableLiquid };
  struct Range {
    double lo, hi;
  };

  // Every state of the piece of the isotherm t has a value of q inside this; the whole line
  // where not known.
  Range on_isotherm(Piece piece, Q q, double t) const noexcept {
    const int f = field(q);
    const int i = node_interval(t);
    if (f < 0 || !isotherms_ok_ || i < 0) return {-kInf, kInf};
    const Range& a = range_[piece][f][i];
    const Range& b = range_[piece][f][i + 1];
    const Range& g = guard_range_[piece][f][i];
    return {std::min(a.lo, b.lo) - g.lo, std::max(a.hi, b.hi) + g.hi};
  }

  // The vapour spinodal's volume at t below the critical temperature is at most this; +inf
  // where not known.
  double vapour_spinodal_volume_bound(double t) const noexcept {
    const int i = node_interval(t);
    if (i < 0 || first_v_ >= kNodes - 1) return kInf;
    return std::exp(std::max(ln_v_sv_[i], ln_v_sv_[i + 1]) + guard_ln_v_sv_);
  }

  // No subcooled vapour on the isobar p has a value of q below this; -inf where not known.
  double vapour_lower(Q q, double p) const noexcept {
    const int f = field(q);
    if (f < 0 || first_v_ >= kNodes - 1 || !(p > 0.0 && p <= p_v_[kNodes - 1])) return -kInf;
    if (p >= p_v_[first_v_]) {
      const int i = interval(p_v_, first_v_, p);
      return std::min(q_v_[f][i], q_v_[f][i + 1]) - guard_v_[f];
    }
    if (!low_ok_ || first_v_ != 0) return -kInf;
    const double x = (std::log(p) - ln_p_low_) / step_low_;
    if (!(x >= 0.0)) return -kInf;
    const int j = std::min(static_cast<int>(x), kLowIntervals - 1);
    const double w = x - j;
    return q_low_[f][j] + w * (q_low_[f][j + 1] - q_low_[f][j]) - guard_low_[f];
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr int kNodes = kIntervals;  // u = 1/K .. 1: the critical point itself left out
  static constexpr double kRelativeMargin = 1e-6;
  static constexpr double kBeyondHighest = 1e-4;  // relative, in v
  static constexpr int kSamples = 24;              // per piece of an isotherm at a node
  static constexpr double kAboveLowest = 1e-6;     // K
  static constexpr int kMaxSamples = 2 * kSamples;  // at the half-way nodes
  static constexpr Q kQuantities[3] = {Q::energy, Q::enthalpy, Q::entropy};

  static int field(Q q) noexcept {
    switch (q) {
      case Q::energy: return 0;
      case Q::enthalpy: return 1;
      case Q::entropy: return 2;
      default: return -1;
    }
  }

  // The interval [i, i + 1] of the nodes that holds t; -1 outside them.
  int node_interval(double t) const noexcept {
    const double u2 = (t_c_ - t) / (t_c_ - t_min_);
    if (!(u2 >= 0.0 && u2 <= 1.0)) return -1;
    // Node i lies at u = (K - i) / K.
    const double x = kIntervals - std::sqrt(u2) * kIntervals;
    if (!(x >= 0.0 && x <= kNodes - 1)) return -1;
    return std::min(static_cast<int>(x), kNodes - 2);
  }

  // The interval [i, i + 1] of the pressures a[first ..], increasing, that holds p.
  static int interval(const double* a, int first, double p) noexcept {
    const double* it = std::upper_bound(a + first, a + kNodes, p);
    const int i = static_cast<int>(it - a) - 1;
    return std::clamp(i, first, kNodes - 2);
  }

  static Point at(double t, double v) { return Point{t, v, E::free_energy(t, v)}; }

  // The node of u (0 at the critical point, 1 at the lowest temperature).
  double temperature(double u) const noexcept { return t_c_ - u * u * (t_c_ - t_min_); }

  // The spinodals at t and their values; false where the equation gives none.
  struct Ends {
    double p_l, p_v, v_l, v_v;
    double q_l[3], q_v[3];
  };
  static bool ends_at(double t, Ends& e) {
    const Spinodals sp = E::spinodals(t);
    if (!sp.ok || !std::isfinite(sp.p_liquid) || !std::isfinite(sp.p_vapour)) return false;
    const Point l = at(t, sp.v_liquid);
    const Point v = at(t, sp.v_vapour);
    e.p_l = sp.p_liquid;
    e.p_v = sp.p_vapour;
    e.v_l = sp.v_liquid;
    e.v_v = sp.v_vapour;
    for (int f = 0; f < 3; ++f) {
      e.q_l[f] = value(kQuantities[f], l);
      e.q_v[f] = value(kQuantities[f], v);
      if (!std::isfinite(e.q_l[f]) || !std::isfinite(e.q_v[f])) return false;
    }
    return true;
  }

  // The vapour at the lowest temperature and pressure p (below the spinodal's there), bracketed
  // in ln v between the spinodal and four times the ideal gas's volume.
  bool low_vapour(double p, double v_spinodal, Point& out) const {
    const double t = t_min_;
    const double v_far = 4.0 * E::gas_constant() * kelvin(t) / p;
    if (!(v_far > v_spinodal)) return false;
    Point last{};
    auto eval = [&](double y, double& f, double& df) {
      last = at(t, std::exp(y));
      if (!mechanically_stable(last.z)) return false;
      f = value(Q::pressure, last) - p;
      df = d_dv(Q::pressure, last) * last.v;
      return std::isfinite(f) && std::isfinite(df);
    };
    double fa = 0.0, fb = 0.0, df = 0.0;
    const Point spin = at(t, v_spinodal);
    fa = value(Q::pressure, spin) - p;
    if (!eval(std::log(v_far), fb, df)) return false;
    const Root r = bracketed_newton(eval, std::log(v_spinodal), fa, std::log(v_far), fb,
                                    std::log(v_far), 1e-13);
    if (!r.found) return false;
    out = at(t, std::exp(r.y));
    return mechanically_stable(out.z);
  }

  // The values over a piece of the isotherm t, stable or not (every state the check passes lies
  // on the piece, and the free energy is smooth across it, also where the liquid far in tension
  // turns cv negative before its spinodal, as the 2017 equation's does): from samples equally
  // spaced in ln v, the ends included, and at an interior extreme the vertex of the parabola
  // through it and its neighbours (the energy and entropy rise along the metastable pieces, so
  // their extremes are the ends; the enthalpy of a liquid has a minimum inside). False where a
  // sample is no finite state.
  static bool sampled(double t, double v_a, double v_b, int samples, Range (&out)[3]) {
    if (!(v_a > 0.0 && v_b > v_a) || samples > kMaxSamples) return false;
    double q[3][kMaxSamples + 1];
    const double ya = std::log(v_a);
    const double dy = (std::log(v_b) - ya) / samples;
    for (int j = 0; j <= samples; ++j) {
      const double v = j == 0 ? v_a : j == samples ? v_b : std::exp(ya + j * dy);
      const Point pt = at(t, v);
      for (int f = 0; f < 3; ++f) {
        q[f][j] = value(kQuantities[f], pt);
        if (!std::isfinite(q[f][j])) return false;
      }
    }
    for (int f = 0; f < 3; ++f) {
      Range r{kInf, -kInf};
      for (int j = 0; j <= samples; ++j) r = {std::fmin(r.lo, q[f][j]), std::fmax(r.hi, q[f][j])};
      for (int j = 1; j < samples; ++j) {
        const double a = q[f][j - 1];
        const double b = q[f][j];
        const double c = q[f][j + 1];
        const double curvature = a - 2.0 * b + c;
        if ((b <= a && b <= c) || (b >= a && b >= c)) {
          if (curvature != 0.0) {
            const double vertex = b - (c - a) * (c - a) / (8.0 * curvature);
            r = {std::fmin(r.lo, vertex), std::fmax(r.hi, vertex)};
          }
        }
      }
      out[f] = r;
    }
    return true;
  }

  // The three pieces of the isotherm t with spinodals e; `samples` per piece.
  static bool pieces_at(double t, const Ends& e, int samples, Range (&out)[3][3]) {
    const SaturatedStates sat = E::saturation_at_temperature(t);
    if (sat.status != SaturationStatus::ok) return false;
    Work<E> w;
    const BranchVolume<E> top = volume_on_side(w, t, max_pressure<E>(), Side::liquid, kNaN);
    if (!top.ok) return false;
    // Just beyond the highest pressure, so that a state solved there to the solver's tolerance
    // lies inside.
    const double v_top = top.point.v * (1.0 - kBeyondHighest);
    return sampled(t, sat.v_liquid, e.v_l, samples, out[kMetastableLiquid]) &&
           sampled(t, e.v_v, sat.v_vapour, samples, out[kMetastableVapour]) &&
           sampled(t, v_top, sat.v_liquid, samples, out[kStableLiquid]);
  }

  MetastableBounds() {
    t_c_ = E::critical_point().t;
    t_min_ = min_temperature<E>();
    if constexpr (HasSpinodals<E>) build();
  }

  void build() {
    // Nodes in increasing temperature: index i at u = (K - i) / K; half-way nodes between.
    Ends node[kNodes];
    Ends half[kNodes - 1];
    for (int i = 0; i < kNodes; ++i) {
      if (!ends_at(temperature(static_cast<double>(kIntervals - i) / kIntervals), node[i])) {
        return;
      }
      p_l_[i] = node[i].p_l;
      p_v_[i] = node[i].p_v;
      ln_v_sv_[i] = std::log(node[i].v_v);
      for (int f = 0; f < 3; ++f) {
        q_l_[f][i] = node[i].q_l[f];
        q_v_[f][i] = node[i].q_v[f];
      }
    }
    for (int i = 0; i + 1 < kNodes; ++i) {
      if (!ends_at(temperature((kIntervals - i - 0.5) / kIntervals), half[i])) return;
    }
    // The table serves from the hottest interval down to the last one through which a
    // spinodal's pressure rises with temperature, half-way node included: below it the bracket
    // by pressure would be no bracket of the temperature. (The liquid spinodal's pressure has a
    // minimum far in tension, below 100 C.)
    int first_l = 0;
    int first_v = 0;
    // No isobar of the two-phase region meets the liquid spinodal where its pressure is at or
    // below zero: those intervals are not served either (their guards, far in tension, would
    // widen the bound everywhere).
    for (int i = 0; i + 1 < kNodes; ++i) {
      if (!(p_l_[i] < half[i].p_l && half[i].p_l < p_l_[i + 1])) first_l = i + 1;
      if (!(p_l_[i + 1] > 0.0)) first_l = i + 1;
      if (!(p_v_[i] < half[i].p_v && half[i].p_v < p_v_[i + 1])) first_v = i + 1;
    }
    for (int f = 0; f < 3; ++f) {
      double excess_l = 0.0, excess_v = 0.0, scale_l = 0.0, scale_v = 0.0;
      for (int i = first_l; i < kNodes; ++i) scale_l = std::fmax(scale_l, std::fabs(q_l_[f][i]));
      for (int i = first_v; i < kNodes; ++i) scale_v = std::fmax(scale_v, std::fabs(q_v_[f][i]));
      for (int i = first_l; i + 1 < kNodes; ++i) {
        excess_l = std::fmax(excess_l, half[i].q_l[f] - std::max(q_l_[f][i], q_l_[f][i + 1]));
      }
      for (int i = first_v; i + 1 < kNodes; ++i) {
        excess_v = std::fmax(excess_v, std::min(q_v_[f][i], q_v_[f][i + 1]) - half[i].q_v[f]);
      }
      guard_l_[f] = 4.0 * excess_l + kRelativeMargin * scale_l;
      guard_v_[f] = 4.0 * excess_v + kRelativeMargin * scale_v;
    }
    double excess_ln_v = 0.0;
    for (int i = first_v; i + 1 < kNodes; ++i) {
      excess_ln_v = std::fmax(excess_ln_v,
                              std::log(half[i].v_v) - std::max(ln_v_sv_[i], ln_v_sv_[i + 1]));
    }
    guard_ln_v_sv_ = 4.0 * excess_ln_v + kRelativeMargin;
    first_l_ = first_l;
    first_v_ = first_v;
    if (first_v == 0) build_low(node[0].v_v);
    build_isotherms(node, half);
  }

  // The ranges of the isotherms' pieces at the nodes; the guards from the half-way nodes, sampled
  // twice as densely, so that they cover the samples' own shortfall as well.
  void build_isotherms(const Ends* node, const Ends* half) {
    for (int i = 0; i < kNodes; ++i) {
      Range r[3][3];
      // The lowest node a hair above the lowest temperature, where the saturation line starts:
      // its routines are not asked at the very end of the line.
      const double t = i == 0 ? t_min_ + kAboveLowest
                              : temperature(static_cast<double>(kIntervals - i) / kIntervals);
      if (!pieces_at(t, node[i], kSamples, r)) return;
      for (int piece = 0; piece < 3; ++piece) {
        for (int f = 0; f < 3; ++f) range_[piece][f][i] = r[piece][f];
      }
    }
    // The excess of each half-way node's range over its interval's nodes'; an interval's guard
    // four times the largest of its own and its neighbours' (the pieces change along the line far
    // more in some places than in others: the liquid far in tension near the triple point).
    Range excess[3][3][kNodes - 1] = {};
    for (int i = 0; i + 1 < kNodes; ++i) {
      Range r[3][3];
      if (!pieces_at(temperature((kIntervals - i - 0.5) / kIntervals), half[i], 2 * kSamples, r)) {
        return;
      }
      for (int piece = 0; piece < 3; ++piece) {
        for (int f = 0; f < 3; ++f) {
          const Range& a = range_[piece][f][i];
          const Range& b = range_[piece][f][i + 1];
          excess[piece][f][i] = {std::fmax(0.0, std::min(a.lo, b.lo) - r[piece][f].lo),
                                 std::fmax(0.0, r[piece][f].hi - std::max(a.hi, b.hi))};
        }
      }
    }
    for (int piece = 0; piece < 3; ++piece) {
      for (int f = 0; f < 3; ++f) {
        for (int i = 0; i + 1 < kNodes; ++i) {
          Range worst{0.0, 0.0};
          double scale = 0.0;
          for (int j = std::max(0, i - 1); j <= std::min(kNodes - 2, i + 1); ++j) {
            worst = {std::fmax(worst.lo, excess[piece][f][j].lo),
                     std::fmax(worst.hi, excess[piece][f][j].hi)};
          }
          for (int j = i; j <= i + 1; ++j) {
            scale = std::fmax(scale, std::fmax(std::fabs(range_[piece][f][j].lo),
                                               std::fabs(range_[piece][f][j].hi)));
          }
          const double margin = kRelativeMargin * scale;
          guard_range_[piece][f][i] = {4.0 * worst.lo + margin, 4.0 * worst.hi + margin};
        }
      }
    }
    isotherms_ok_ = true;
  }

  // The vapour at the lowest temperature, from the saturation pressure there (halved) up to its
  // spinodal's pressure.
  void build_low(double v_spinodal) {
    const SaturatedStates sat = E::saturation_at_temperature(t_min_);
    if (sat.status != SaturationStatus::ok || !(sat.p > 0.0)) return;
    ln_p_low_ = std::log(0.5 * sat.p);
    step_low_ = (std::log(p_v_[0]) - ln_p_low_) / kLowIntervals;
    if (!(step_low_ > 0.0)) return;
    double scale[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j <= kLowIntervals; ++j) {
      Point v{};
      // The last node just below the spinodal's pressure, where the root is the spinodal.
      const double p = j == kLowIntervals ? p_v_[0] * (1.0 - 1e-9)
                                          : std::exp(ln_p_low_ + j * step_low_);
      if (!low_vapour(p, v_spinodal, v)) return;
      for (int f = 0; f < 3; ++f) {
        q_low_[f][j] = value(kQuantities[f], v);
        scale[f] = std::fmax(scale[f], std::fabs(q_low_[f][j]));
      }
    }
    double excess[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < kLowIntervals; ++j) {
      Point v{};
      if (!low_vapour(std::exp(ln_p_low_ + (j + 0.5) * step_low_), v_spinodal, v)) return;
      for (int f = 0; f < 3; ++f) {
        const double linear = 0.5 * (q_low_[f][j] + q_low_[f][j + 1]);
        excess[f] = std::fmax(excess[f], linear - value(kQuantities[f], v));
      }
    }
    for (int f = 0; f < 3; ++f) guard_low_[f] = 4.0 * excess[f] + kRelativeMargin * scale[f];
    low_ok_ = true;
  }

  double t_c_ = 0.0, t_min_ = 0.0;
  // The first node each side's table serves from; the last node where it serves none.
  int first_l_ = kNodes - 1, first_v_ = kNodes - 1;
  bool low_ok_ = false;
  double p_l_[kNodes] = {}, p_v_[kNodes] = {};
  double ln_v_sv_[kNodes] = {};
  double guard_ln_v_sv_ = 0.0;
  double q_l_[3][kNodes] = {}, q_v_[3][kNodes] = {};
  double guard_l_[3] = {}, guard_v_[3] = {};
  double ln_p_low_ = 0.0, step_low_ = 0.0;
  double q_low_[3][kLowIntervals + 1] = {};
  double guard_low_[3] = {};
  bool isotherms_ok_ = false;
  Range range_[3][3][kNodes] = {};  // [piece][quantity][node]
  Range guard_range_[3][3][kNodes - 1] = {};
};

}  // namespace hwprops::flash::detail

namespace hwprops::flash::detail {

// The fluid's values at the top temperature of the range on the isobars below the critical
// pressure (above the critical temperature there: one gas branch), in a table over ln p built
// once per equation at first use (about a hundred evaluations), with a guard
// of four times the largest deviation at the half-way nodes of the interval and its neighbours
// and a millionth of the value. The
// energy, enthalpy and entropy rise with temperature along an isobar, so a value above the top's
// has no state on the isobar in the range; the pressure pairs refuse it without a search.
template <EquationOfState E>
class TopOfRange {
 public:
  static constexpr int kIntervals = 32;

  static const TopOfRange& instance() {
    static const TopOfRange table;
    return table;
  }

  // True where every state of the isobar p in the range has a value of q below the given one;
  // false where not known.
  bool above(Q q, double p, double value) const noexcept {
    const int f = field(q);
    if (f < 0 || !ok_ || !(p > 0.0)) return false;
    const double x = (std::log(p) - ln_p0_) / step_;
    if (!(x >= 0.0 && x <= kIntervals)) return false;
    const int j = std::min(static_cast<int>(x), kIntervals - 1);
    const double top = interpolated(f, j, p) + guard_[f][j];
    return value - top > kRelativeMargin * std::fabs(value);
  }

 private:
  static constexpr double kRelativeMargin = 1e-6;
  static constexpr Q kQuantities[3] = {Q::energy, Q::enthalpy, Q::entropy};

  static int field(Q q) noexcept {
    switch (q) {
      case Q::energy: return 0;
      case Q::enthalpy: return 1;
      case Q::entropy: return 2;
      default: return -1;
    }
  }

  // Between nodes j and j + 1 linear in p: the energy and enthalpy of a gas are nearly so (by its
  // second virial coefficient), and so is its entropy less its ideal-gas part, -R ln p.
  double interpolated(int f, int j, double p) const noexcept {
    const double w = (p - p_[j]) / (p_[j + 1] - p_[j]);
    if (f < 2) return q_[f][j] + w * (q_[f][j + 1] - q_[f][j]);
    const double r = E::gas_constant();
    const double a = q_[f][j] + r * std::log(p_[j]);
    const double b = q_[f][j + 1] + r * std::log(p_[j + 1]);
    return a + w * (b - a) - r * std::log(p);
  }

  static bool values_at(double p, double (&out)[3]) {
    Work<E> w;
    const BranchVolume<E> b =
        volume_on_side(w, max_temperature<E>(), p, Side::supercritical, kNaN);
    if (!b.ok) return false;
    for (int f = 0; f < 3; ++f) {
      out[f] = value(kQuantities[f], b.point);
      if (!std::isfinite(out[f])) return false;
    }
    return true;
  }

  // From half the lowest pressure of the saturation line to the critical pressure.
  TopOfRange() {
    const CriticalPoint cp = E::critical_point();
    const SaturatedStates sat = E::saturation_at_temperature(min_temperature<E>() + 1e-6);
    if (!(max_temperature<E>() > cp.t) || sat.status != SaturationStatus::ok || !(sat.p > 0.0)) {
      return;
    }
    ln_p0_ = std::log(0.5 * sat.p);
    step_ = (std::log(cp.p) - ln_p0_) / kIntervals;
    double scale[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j <= kIntervals; ++j) p_[j] = std::exp(ln_p0_ + j * step_);
    for (int j = 0; j <= kIntervals; ++j) {
      double v[3];
      if (!values_at(p_[j], v)) return;
      for (int f = 0; f < 3; ++f) {
        q_[f][j] = v[f];
        scale[f] = std::fmax(scale[f], std::fabs(v[f]));
      }
    }
    double excess[3][kIntervals] = {};
    for (int j = 0; j < kIntervals; ++j) {
      double v[3];
      const double p = std::exp(ln_p0_ + (j + 0.5) * step_);
      if (!values_at(p, v)) return;
      for (int f = 0; f < 3; ++f) {
        excess[f][j] = std::fmax(0.0, v[f] - interpolated(f, j, p));
      }
    }
    // An interval's guard: four times the largest excess of its own and its neighbours'.
    for (int f = 0; f < 3; ++f) {
      for (int j = 0; j < kIntervals; ++j) {
        double worst = 0.0;
        for (int k = std::max(0, j - 1); k <= std::min(kIntervals - 1, j + 1); ++k) {
          worst = std::fmax(worst, excess[f][k]);
        }
        guard_[f][j] = 4.0 * worst + kRelativeMargin * scale[f];
      }
    }
    ok_ = true;
  }

  bool ok_ = false;
  double ln_p0_ = 0.0, step_ = 1.0;
  double p_[kIntervals + 1] = {};
  double q_[3][kIntervals + 1] = {};
  double guard_[3][kIntervals] = {};
};

}  // namespace hwprops::flash::detail
