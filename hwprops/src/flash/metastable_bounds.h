// Where the metastable states of a forced phase end, and the values the pieces of an isotherm
// below the critical temperature take.
//
// A forced liquid whose stable state is no liquid is looked for among the superheated liquid,
// from the saturated liquid at the given pressure up the isobar to the liquid spinodal; a forced
// vapour among the subcooled vapour, from the saturated vapour down to the vapour spinodal or to
// the lowest temperature of the range. Both are mechanically and thermally stable (dp/dv < 0,
// cv > 0), so cp > 0 there and the energy, enthalpy and entropy rise with temperature along the
// isobar: the values of the superheated liquid lie between the saturated liquid's and the
// liquid spinodal's on that isobar, those of the subcooled vapour between the vapour spinodal's
// (or the state's at the lowest temperature) and the saturated vapour's. On an isotherm the
// metastable liquid runs from the saturated liquid to the liquid spinodal, the metastable vapour
// from the vapour spinodal to the saturated vapour, the stable liquid from the saturated liquid
// to the highest pressure. A value beyond all the states a forced phase's try accepts has none,
// and the Newton iteration from the saturated state cannot find one: the flash refuses it
// without the try.
//
// All of it comes from one table, built once per equation at first use from the equation's own
// spinodals and states (a few milliseconds): nodes equally spaced in
// u = sqrt((t_c - t)/(t_c - t_min)) below the critical temperature, with the spinodals' pressures,
// volumes and values and the ranges of values over the isotherm's pieces. The spinodal pressures
// rise with temperature, so the nodes whose pressures bracket a given one bracket the temperature
// where the isobar meets the spinodal. Between nodes each quantity is interpolated linearly (in
// the pressure or in u) and widened by a guard: four times the largest deviation of the
// interpolation at a half-way node, of the interval and of its neighbours, measured when the table
// is built, and a millionth of the largest value besides (the solver's tolerance is far smaller).
// Below the vapour spinodal's pressure at the lowest temperature the subcooled vapour reaches that
// temperature: a second table, in ln p, holds the vapour's values there. Where a table does not
// reach (near the critical point, the liquid spinodal in tension) or was not built (an equation
// without spinodals), nothing is refused.
#pragma once

#include <hwprops/phase_equilibrium.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

#include "common/constants.h"
#include "flash_impl.h"

namespace hwprops::flash::detail {

template <class E>
concept HasSpinodals = requires(double t) {
  { E::spinodals(t) } -> std::same_as<Spinodals>;
};

// The quantities the tables below hold, and the index of each (-1 for the others).
inline constexpr Q kBoundQuantities[3] = {Q::energy, Q::enthalpy, Q::entropy};
inline int bound_field(Q q) noexcept {
  switch (q) {
    case Q::energy: return 0;
    case Q::enthalpy: return 1;
    case Q::entropy: return 2;
    default: return -1;
  }
}

// A quantity tabulated at N nodes: linear between nodes i and i + 1, with a guard per interval
// for a bound above (upper) or below (lower).
template <int N>
struct GuardedCurve {
  double y[N] = {};
  double guard[N - 1] = {};

  double at(int i, double w) const noexcept { return y[i] + w * (y[i + 1] - y[i]); }
  double upper(int i, double w) const noexcept { return at(i, w) + guard[i]; }
  double lower(int i, double w) const noexcept { return at(i, w) - guard[i]; }

  // The guards of intervals first .. N - 2 from the values h[i] at places w[i] inside them:
  // above = true for an upper bound (the excess of h over the interpolation), else a lower one.
  void set_guards(int first, const double* h, const double* w, bool above, double margin) {
    double excess[N - 1] = {};
    for (int i = first; i + 1 < N; ++i) {
      const double d = h[i] - at(i, w[i]);
      excess[i] = std::fmax(0.0, above ? d : -d);
    }
    for (int i = first; i + 1 < N; ++i) {
      double worst = 0.0;
      for (int j = std::max(first, i - 1); j <= std::min(N - 2, i + 1); ++j) {
        worst = std::fmax(worst, excess[j]);
      }
      guard[i] = 4.0 * worst + margin;
    }
  }
};

template <EquationOfState E>
class MetastableBounds {
 public:
  static constexpr int kNodes = 40;         // u = 1/40 .. 1: the critical point itself left out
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
    const int f = bound_field(q);
    double w = 0.0;
    const int i = pressure_interval(p_l_, first_l_, p, w);
    if (f < 0 || i < 0) return kInf;
    return q_l_[f].upper(i, w);
  }

  // No subcooled vapour on the isobar p has a value of q below this; -inf where not known.
  double vapour_lower(Q q, double p) const noexcept {
    const int f = bound_field(q);
    if (f < 0 || !(p > 0.0)) return -kInf;
    double w = 0.0;
    const int i = pressure_interval(p_v_, first_v_, p, w);
    if (i >= 0) return q_v_[f].lower(i, w);
    if (!low_ok_ || !(p < p_v_[0])) return -kInf;
    const double x = (std::log(p) - ln_p_low_) / step_low_;
    if (!(x >= 0.0)) return -kInf;
    const int j = std::min(static_cast<int>(x), kLowIntervals - 1);
    return q_low_[f].lower(j, x - j);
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
    const int f = bound_field(q);
    double w = 0.0;
    const int i = node_interval(t, w);
    if (f < 0 || !isotherms_ok_ || i < 0) return {-kInf, kInf};
    return {lo_[piece][f].lower(i, w), hi_[piece][f].upper(i, w)};
  }

  // The vapour spinodal's pressure at t below the critical temperature (the highest pressure of
  // the vapour branch) is at most this; +inf where not known.
  double vapour_spinodal_pressure_bound(double t) const noexcept {
    double w = 0.0;
    const int i = node_interval(t, w);
    if (i < 0 || !vapour_ok_) return kInf;
    return std::exp(ln_p_sv_.upper(i, w));
  }

  // The vapour spinodal's volume at t below the critical temperature is at most this; +inf
  // where not known.
  double vapour_spinodal_volume_bound(double t) const noexcept {
    double w = 0.0;
    const int i = node_interval(t, w);
    if (i < 0 || !vapour_ok_) return kInf;
    return std::exp(ln_v_sv_.upper(i, w));
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static constexpr double kRelativeMargin = 1e-6;
  static constexpr double kBeyondHighest = 1e-4;    // relative, in v
  static constexpr double kAboveLowest = 1e-6;      // K
  static constexpr int kSamples = 24;               // per piece of an isotherm at a node
  static constexpr int kMaxSamples = 2 * kSamples;  // at the half-way nodes
  static constexpr int kExtremeSteps = 16;          // bisections of an interior extreme


  // The interval of the nodes that holds t, and t's place w in it (in u); -1 outside them.
  int node_interval(double t, double& w) const noexcept {
    const double u2 = (t_c_ - t) / (t_c_ - t_min_);
    if (!(u2 >= 0.0 && u2 <= 1.0)) return -1;
    // Node i lies at u = (K - i) / K.
    const double x = kNodes - std::sqrt(u2) * kNodes;
    if (!(x >= 0.0 && x <= kNodes - 1)) return -1;
    const int i = std::min(static_cast<int>(x), kNodes - 2);
    w = x - i;
    return i;
  }

  // The interval of the increasing pressures a[first ..] that holds p, and p's place w in it;
  // -1 outside them.
  static int pressure_interval(const double* a, int first, double p, double& w) {
    if (first >= kNodes - 1 || !(p >= a[first] && p <= a[kNodes - 1])) return -1;
    const double* it = std::upper_bound(a + first, a + kNodes, p);
    const int i = std::clamp(static_cast<int>(it - a) - 1, first, kNodes - 2);
    w = (p - a[i]) / (a[i + 1] - a[i]);
    return i;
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
      e.q_l[f] = value(kBoundQuantities[f], l);
      e.q_v[f] = value(kBoundQuantities[f], v);
      if (!std::isfinite(e.q_l[f]) || !std::isfinite(e.q_v[f])) return false;
    }
    return true;
  }

  // The value of q at the zero of its slope along the isotherm t between ln v = y_a and y_b,
  // where the slope differs in sign (bisection on the slope, which the free energy's second
  // derivatives give).
  static double interior_extreme(double t, Q q, double y_a, double y_b) {
    auto slope = [&](double y) { return d_dv(q, at(t, std::exp(y))); };
    const bool rising_a = slope(y_a) > 0.0;
    for (int k = 0; k < kExtremeSteps; ++k) {
      const double mid = 0.5 * (y_a + y_b);
      ((slope(mid) > 0.0) == rising_a ? y_a : y_b) = mid;
    }
    return value(q, at(t, std::exp(0.5 * (y_a + y_b))));
  }

  // The values over a piece of the isotherm t, stable or not (every state the check passes lies
  // on the piece, and the free energy is smooth across it, also where the liquid far in tension
  // turns cv negative before its spinodal, as the 2017 equation's does): from samples equally
  // spaced in ln v, the ends included, and where the slope changes sign between two samples the
  // value at its zero (the energy and entropy rise along the metastable pieces, so their
  // extremes are the ends; the enthalpy of a liquid has a minimum inside). False where a sample
  // is no finite state.
  static bool sampled(double t, double v_a, double v_b, int samples, Range (&out)[3]) {
    if (!(v_a > 0.0 && v_b > v_a) || samples > kMaxSamples) return false;
    double q[3][kMaxSamples + 1];
    double slope[3][kMaxSamples + 1];
    const double ya = std::log(v_a);
    const double dy = (std::log(v_b) - ya) / samples;
    for (int j = 0; j <= samples; ++j) {
      const double v = j == 0 ? v_a : j == samples ? v_b : std::exp(ya + j * dy);
      const Point pt = at(t, v);
      for (int f = 0; f < 3; ++f) {
        q[f][j] = value(kBoundQuantities[f], pt);
        slope[f][j] = d_dv(kBoundQuantities[f], pt);
        if (!std::isfinite(q[f][j]) || !std::isfinite(slope[f][j])) return false;
      }
    }
    for (int f = 0; f < 3; ++f) {
      Range r{kInf, -kInf};
      for (int j = 0; j <= samples; ++j) r = {std::fmin(r.lo, q[f][j]), std::fmax(r.hi, q[f][j])};
      // An extreme inside: between two samples whose slopes differ in sign.
      for (int j = 0; j < samples; ++j) {
        if ((slope[f][j] > 0.0) == (slope[f][j + 1] > 0.0)) continue;
        const double x = interior_extreme(t, kBoundQuantities[f], ya + j * dy, ya + (j + 1) * dy);
        r = {std::fmin(r.lo, x), std::fmax(r.hi, x)};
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
    double fb = 0.0;
    double df = 0.0;
    const double fa = value(Q::pressure, at(t, v_spinodal)) - p;
    if (!eval(std::log(v_far), fb, df)) return false;
    const Root r = bracketed_newton(eval, std::log(v_spinodal), fa, std::log(v_far), fb,
                                    std::log(v_far), 1e-13);
    if (!r.found) return false;
    out = at(t, std::exp(r.y));
    return mechanically_stable(out.z);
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
      if (!ends_at(temperature(static_cast<double>(kNodes - i) / kNodes), node[i]) ||
          !(node[i].p_v > 0.0)) {
        return;
      }
    }
    for (int i = 0; i + 1 < kNodes; ++i) {
      if (!ends_at(temperature((kNodes - i - 0.5) / kNodes), half[i]) || !(half[i].p_v > 0.0)) {
        return;
      }
    }
    for (int i = 0; i < kNodes; ++i) {
      p_l_[i] = node[i].p_l;
      p_v_[i] = node[i].p_v;
      ln_v_sv_.y[i] = std::log(node[i].v_v);
      ln_p_sv_.y[i] = std::log(node[i].p_v);
      for (int f = 0; f < 3; ++f) {
        q_l_[f].y[i] = node[i].q_l[f];
        q_v_[f].y[i] = node[i].q_v[f];
      }
    }
    // The isobar bounds serve from the hottest interval down to the last one through which a
    // spinodal's pressure rises with temperature, half-way node included: below it the bracket
    // by pressure would be no bracket of the temperature. (The liquid spinodal's pressure has a
    // minimum far in tension, below 100 C.) No isobar of the two-phase region meets the liquid
    // spinodal where its pressure is at or below zero: those intervals are not served either.
    int first_l = 0;
    int first_v = 0;
    for (int i = 0; i + 1 < kNodes; ++i) {
      const bool liquid_rises = p_l_[i] < half[i].p_l && half[i].p_l < p_l_[i + 1];
      if (!liquid_rises || !(p_l_[i + 1] > 0.0)) first_l = i + 1;
      if (!(p_v_[i] < half[i].p_v && half[i].p_v < p_v_[i + 1])) first_v = i + 1;
    }
    // The places of the half-way nodes: in the pressure of their spinodal, and in u.
    double w_l[kNodes - 1];
    double w_v[kNodes - 1];
    double w_u[kNodes - 1];
    double h[kNodes - 1];
    for (int i = 0; i + 1 < kNodes; ++i) {
      w_l[i] = (half[i].p_l - p_l_[i]) / (p_l_[i + 1] - p_l_[i]);
      w_v[i] = (half[i].p_v - p_v_[i]) / (p_v_[i + 1] - p_v_[i]);
      w_u[i] = 0.5;
    }
    for (int f = 0; f < 3; ++f) {
      for (int i = 0; i + 1 < kNodes; ++i) h[i] = half[i].q_l[f];
      q_l_[f].set_guards(first_l, h, w_l, true, kRelativeMargin * largest(q_l_[f], first_l));
      for (int i = 0; i + 1 < kNodes; ++i) h[i] = half[i].q_v[f];
      q_v_[f].set_guards(first_v, h, w_v, false, kRelativeMargin * largest(q_v_[f], first_v));
    }
    for (int i = 0; i + 1 < kNodes; ++i) h[i] = std::log(half[i].v_v);
    ln_v_sv_.set_guards(0, h, w_u, true, kRelativeMargin);
    for (int i = 0; i + 1 < kNodes; ++i) h[i] = std::log(half[i].p_v);
    ln_p_sv_.set_guards(0, h, w_u, true, kRelativeMargin);
    first_l_ = first_l;
    first_v_ = first_v;
    vapour_ok_ = true;
    if (first_v == 0) build_low(node[0].v_v);
    build_isotherms(node, half, w_u);
  }

  static double largest(const GuardedCurve<kNodes>& c, int first) {
    double m = 0.0;
    for (int i = first; i < kNodes; ++i) m = std::fmax(m, std::fabs(c.y[i]));
    return m;
  }

  // The vapour at the lowest temperature, from the saturation pressure there (halved) up to its
  // spinodal's pressure.
  void build_low(double v_spinodal) {
    const SaturatedStates sat = E::saturation_at_temperature(t_min_ + kAboveLowest);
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
        q_low_[f].y[j] = value(kBoundQuantities[f], v);
        scale[f] = std::fmax(scale[f], std::fabs(q_low_[f].y[j]));
      }
    }
    double h[3][kLowIntervals];
    double w[kLowIntervals];
    for (int j = 0; j < kLowIntervals; ++j) {
      Point v{};
      if (!low_vapour(std::exp(ln_p_low_ + (j + 0.5) * step_low_), v_spinodal, v)) return;
      for (int f = 0; f < 3; ++f) h[f][j] = value(kBoundQuantities[f], v);
      w[j] = 0.5;
    }
    for (int f = 0; f < 3; ++f) {
      q_low_[f].set_guards(0, h[f], w, false, kRelativeMargin * scale[f]);
    }
    low_ok_ = true;
  }

  // The ranges of the isotherms' pieces at the nodes; the guards from the half-way nodes, sampled
  // twice as densely, so that they cover the samples' own shortfall as well.
  void build_isotherms(const Ends* node, const Ends* half, const double* w_u) {
    for (int i = 0; i < kNodes; ++i) {
      Range r[3][3];
      // The lowest node a hair above the lowest temperature, where the saturation line starts:
      // its routines are not asked at the very end of the line.
      const double t = i == 0 ? t_min_ + kAboveLowest
                              : temperature(static_cast<double>(kNodes - i) / kNodes);
      if (!pieces_at(t, node[i], kSamples, r)) return;
      for (int piece = 0; piece < 3; ++piece) {
        for (int f = 0; f < 3; ++f) {
          lo_[piece][f].y[i] = r[piece][f].lo;
          hi_[piece][f].y[i] = r[piece][f].hi;
        }
      }
    }
    double h_lo[3][3][kNodes - 1];
    double h_hi[3][3][kNodes - 1];
    for (int i = 0; i + 1 < kNodes; ++i) {
      Range r[3][3];
      if (!pieces_at(temperature((kNodes - i - 0.5) / kNodes), half[i], kMaxSamples, r)) return;
      for (int piece = 0; piece < 3; ++piece) {
        for (int f = 0; f < 3; ++f) {
          h_lo[piece][f][i] = r[piece][f].lo;
          h_hi[piece][f][i] = r[piece][f].hi;
        }
      }
    }
    for (int piece = 0; piece < 3; ++piece) {
      for (int f = 0; f < 3; ++f) {
        const double margin =
            kRelativeMargin * std::fmax(largest(lo_[piece][f], 0), largest(hi_[piece][f], 0));
        lo_[piece][f].set_guards(0, h_lo[piece][f], w_u, false, margin);
        hi_[piece][f].set_guards(0, h_hi[piece][f], w_u, true, margin);
      }
    }
    isotherms_ok_ = true;
  }

  double t_c_ = 0.0, t_min_ = 0.0;
  // The first node each isobar bound serves from; the last node where it serves none.
  int first_l_ = kNodes - 1, first_v_ = kNodes - 1;
  bool vapour_ok_ = false, low_ok_ = false, isotherms_ok_ = false;
  double p_l_[kNodes] = {}, p_v_[kNodes] = {};  // the spinodals' pressures
  GuardedCurve<kNodes> q_l_[3], q_v_[3];
  GuardedCurve<kNodes> ln_v_sv_, ln_p_sv_;
  double ln_p_low_ = 0.0, step_low_ = 1.0;
  GuardedCurve<kLowIntervals + 1> q_low_[3];
  GuardedCurve<kNodes> lo_[3][3], hi_[3][3];  // [piece][quantity]
};

// The fluid's values at the top temperature of the range on the isobars below the critical
// pressure (above the critical temperature there: one gas branch), in a table with nodes equally
// spaced in ln p, built once per equation at first use (about a hundred volume solves, 0.1 ms),
// with a guard of four times the largest deviation at the half-way nodes of the interval and its
// neighbours and a millionth of the value. The energy, enthalpy and entropy rise with
// temperature along an isobar, so a value above the top's has no state on the isobar in the
// range; the pressure pairs refuse it without a search.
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
    const int f = bound_field(q);
    if (f < 0 || !ok_ || !(p > 0.0)) return false;
    const double x = (std::log(p) - ln_p0_) / step_;
    if (!(x >= 0.0 && x <= kIntervals)) return false;
    const int j = std::min(static_cast<int>(x), kIntervals - 1);
    const double top = q_[f].upper(j, place(j, p)) + ideal_part(f, p);
    return value - top > kRelativeMargin * std::fabs(value);
  }

 private:
  static constexpr double kRelativeMargin = 1e-6;

  // Between nodes linear in p: the energy and enthalpy of a gas are nearly so (by its second
  // virial coefficient), and so is its entropy less its ideal-gas part, -R ln p, which the table
  // holds it without.
  double place(int j, double p) const noexcept { return (p - p_[j]) / (p_[j + 1] - p_[j]); }
  static double ideal_part(int f, double p) noexcept {
    return f == 2 ? -E::gas_constant() * std::log(p) : 0.0;
  }

  static bool values_at(double p, double (&out)[3]) {
    Work<E> w;
    const BranchVolume<E> b =
        volume_on_side(w, max_temperature<E>(), p, Side::supercritical, kNaN);
    if (!b.ok) return false;
    for (int f = 0; f < 3; ++f) {
      out[f] = value(kBoundQuantities[f], b.point);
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
        q_[f].y[j] = v[f] - ideal_part(f, p_[j]);
        scale[f] = std::fmax(scale[f], std::fabs(v[f]));
      }
    }
    double h[3][kIntervals];
    double w[kIntervals];
    for (int j = 0; j < kIntervals; ++j) {
      double v[3];
      const double p = std::exp(ln_p0_ + (j + 0.5) * step_);
      if (!values_at(p, v)) return;
      for (int f = 0; f < 3; ++f) h[f][j] = v[f] - ideal_part(f, p);
      w[j] = place(j, p);
    }
    for (int f = 0; f < 3; ++f) q_[f].set_guards(0, h[f], w, true, kRelativeMargin * scale[f]);
    ok_ = true;
  }

  bool ok_ = false;
  double ln_p0_ = 0.0, step_ = 1.0;
  double p_[kIntervals + 1] = {};
  GuardedCurve<kIntervals + 1> q_[3];
};

}  // namespace hwprops::flash::detail
