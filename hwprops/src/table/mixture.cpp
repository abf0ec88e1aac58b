// A look-up in the two-phase region: at a given temperature of the strip between two saturation
// nodes every property of the mixture is linear in the quality, so the given pair reduces to one
// equation in the cell's temperature coordinate, solved by bracketed false position. A 2-D
// Newton step would not do here: at low quality the lines of constant temperature and of
// constant quality run almost parallel in (h, s) (h - T s changes only by v dp), and the
// iteration wanders off.
#include <algorithm>
#include <cmath>

#include "table/table_data.h"

namespace hwprops::table_detail {

namespace {

// The residual of the pair's second equation (or, for ph and ps, of the pressure) at local a,
// and the quality that the other equation gives there (for ph and ps: NaN, found once at the
// end from the root).
double residual(const TableData& d, TableInput input, int i, double a, double y1, double y2,
                double& x) {
  if (input == TableInput::ph || input == TableInput::ps) {
    x = std::nan("");
    return std::log(d.saturated(i, a, false).p) - y1;
  }
  const Saturated s = d.saturated(i, a, true);
  if (input == TableInput::vu) {
    x = (std::exp(y1) - s.v_liquid) / (s.v_vapour - s.v_liquid);
    return s.u_liquid + x * (s.u_vapour - s.u_liquid) - y2;
  }
  x = (y1 - s.h_liquid) / (s.h_vapour - s.h_liquid);
  return s.s_liquid + x * (s.s_vapour - s.s_liquid) - y2;
}

}  // namespace

// The root of the residual between lo and hi, where it changes sign (r0 at lo, r1 at hi): false
// position, halving the kept end's residual when the same end stays (Illinois). x is the
// quality there.
double root(const TableData& d, TableInput input, int i, double y1, double y2, double lo,
            double hi, double r0, double r1, double x0, double x1, double& x) {
  double a = r0 == 0.0 ? lo : hi;
  x = r0 == 0.0 ? x0 : x1;
  int kept = 0;
  for (int it = 0; it < 100 && r0 != 0.0 && r1 != 0.0; ++it) {
    const double mid = lo - r0 * (hi - lo) / (r1 - r0);
    const double c = (mid > lo && mid < hi) ? mid : 0.5 * (lo + hi);
    double xc;
    const double rc = residual(d, input, i, c, y1, y2, xc);
    a = c;
    x = xc;
    if (rc == 0.0 || hi - lo < 1e-15) break;
    if ((rc > 0.0) == (r0 > 0.0)) {
      lo = c;
      r0 = rc;
      if (kept == -1) r1 *= 0.5;
      kept = -1;
    } else {
      hi = c;
      r1 = rc;
      if (kept == 1) r0 *= 0.5;
      kept = 1;
    }
  }
  return a;
}

Solved solve_mixture(const TableData& d, TableInput input, std::uint32_t& cell, double y1,
                     double y2, double tol, double& a, double& b, Point& pt) {
  if (input == TableInput::pt) return Solved::failed;
  const int i = code_i(cell), m = code_j(cell);
  double x0, x1, x = 0.0;
  const double r0 = residual(d, input, i, 0.0, y1, y2, x0);
  const double r1 = residual(d, input, i, 1.0, y1, y2, x1);
  if (!std::isfinite(r0) || !std::isfinite(r1)) return Solved::failed;
  if ((r0 > 0.0) != (r1 > 0.0) || r0 == 0.0 || r1 == 0.0) {
    a = root(d, input, i, y1, y2, 0.0, 1.0, r0, r1, x0, x1, x);
  } else if (input == TableInput::hs) {
    // For (h, s) the residual need not be monotone: at low quality it has a second root on the
    // continuation to negative qualities. The roots between samples, the first with a quality
    // of the mixture.
    constexpr int kSamples = 16;
    bool found = false;
    double ra = r0, xa = x0;
    for (int k = 1; k <= kSamples && !found; ++k) {
      double xb;
      const double rb = residual(d, input, i, static_cast<double>(k) / kSamples, y1, y2, xb);
      if ((ra > 0.0) != (rb > 0.0)) {
        a = root(d, input, i, y1, y2, (k - 1.0) / kSamples, static_cast<double>(k) / kSamples, ra,
                 rb, xa, xb, x);
        found = x >= -tol && x <= 1.0 + tol;
      }
      ra = rb;
      xa = xb;
    }
    if (!found) {
      // No mixture here. Where the quality at the nearer end is below 0 or above 1 the state is
      // the liquid's or the vapour's (a liquid's (h, s) lie beside the low-quality mixtures');
      // else the straight line through the ends says which strip.
      a = r0 / (r0 - r1);
      const double x_near = a < 0.5 ? x0 : x1;
      if (!std::isfinite(a)) return Solved::failed;
      if (x_near < 0.0 || x_near > 1.0) {
        a = std::clamp(a, 0.0, 1.0 - 1e-9);
        b = x_near < 0.0 ? -m - 1.0 : kMixCells - m + 0.5;
      } else {
        b = 0.5;
      }
      return Solved::outside;
    }
  } else {
    // Not between these two temperatures: the straight line through the ends says which way.
    a = r0 / (r0 - r1);
    b = 0.5;
    return std::isfinite(a) ? Solved::outside : Solved::failed;
  }
  if (input == TableInput::ph || input == TableInput::ps) {
    const Saturated s = d.saturated(i, a, true);
    x = input == TableInput::ph ? (y2 - s.h_liquid) / (s.h_vapour - s.h_liquid)
                                : (y2 - s.s_liquid) / (s.s_vapour - s.s_liquid);
  }
  if (!std::isfinite(x)) return Solved::failed;
  // The quality's place in the strip's cells, which are even in ln v: the margin tol applies
  // there, so that a liquid a little denser than the saturated one (x = -1e-10 is 5e-9 m3/kg at
  // 20 deg C) is not taken for a mixture.
  const Saturated s = d.saturated(i, a, true);
  const double vol = s.v_liquid + x * (s.v_vapour - s.v_liquid);
  double psi = x;
  if (s.v_vapour > s.v_liquid * (1.0 + 1e-12)) {
    psi = vol > 0.0 ? std::log(vol / s.v_liquid) / std::log(s.v_vapour / s.v_liquid) : -1.0;
  }
  if (!(psi * kMixCells >= -tol)) {
    b = -m - 1.0;  // towards the liquid's cells
    return Solved::outside;
  }
  if (!(psi * kMixCells <= kMixCells + tol)) {
    b = kMixCells - m + 0.5;  // towards the vapour's cells
    return Solved::outside;
  }
  psi = std::clamp(psi, 0.0, 1.0);
  const int at = std::clamp(static_cast<int>(std::floor(psi * kMixCells)), 0, kMixCells - 1);
  b = std::clamp(psi * kMixCells - at, 0.0, 1.0);
  cell = cell_code(kTwoPhase, i, at);
  pt = d.point(cell, a, b);
  return Solved::inside;
}

}  // namespace hwprops::table_detail
