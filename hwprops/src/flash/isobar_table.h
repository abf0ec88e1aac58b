// The table of the isobars at and above the critical pressure, the first guess of a pressure
// pair there. See flash.h.
#pragma once

#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"

namespace hwprops::flash::detail {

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
  // Hermite's cubic of field f on isobar k between nodes j and j + 1, at s in [0, 1]. Inlined
  // into at_value and volume, where it is the whole of their cost.
  [[gnu::always_inline]] double cubic(int k, int j, int f, double s) const noexcept {
    const double* a = node_[k][j];
    const double* b = node_[k][j + 1];
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2.0 * s3 - 3.0 * s2 + 1.0) * a[f] + (s3 - 2.0 * s2 + s) * dt_ * a[kFields + f] +
           (-2.0 * s3 + 3.0 * s2) * b[f] + (s3 - s2) * dt_ * b[kFields + f];
  }
  [[gnu::always_inline]] double cubic_slope(int k, int j, int f, double s) const noexcept {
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

}  // namespace hwprops::flash::detail
