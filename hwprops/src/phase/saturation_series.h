// Expansions of an equation's own saturation line: Chebyshev series, generated once from the
// equation's phase equilibrium (hwprops/tools/saturation_series_gen.cpp) and committed as a table
// per equation, so that a saturated state costs a few series and two evaluations of the free
// energy instead of a solve.
//
// The variable is x = sqrt(t_c - t). A classical equation closes its dome as the square root of
// the distance to its critical temperature: in x both saturated volumes are analytic through the
// critical point, and the liquid's and the vapour's are one function V(x) at +x and -x. So:
//   - on the critical interval 0 <= x <= x_critical one series of ln p in u = x/x_critical (even
//     in u) and the even and odd parts of ln V(u): ln v_liquid = even + odd, ln v_vapour =
//     even - odd. Its nodes lie on both sides of u = 0, none nearer the critical point than
//     x_critical sin(pi/(2 degree)), where the equilibrium is still well resolved; the series
//     carries it through the critical point, where a solve in double precision no longer can;
//   - on intervals in x from x_critical to x at the triple point (split by the generator until
//     each is within tolerance), series of ln p, ln v_liquid and ln v_vapour;
//   - the inverse, t (deg C) as a series in ln p on intervals from the triple point's ln p to the
//     critical point's (the line's temperature is analytic in ln p there too).
// The line's series share one degree, the inverse's another (lower: a pressure call sums the
// inverse and then the line, one after the other); coefficients are stored with the first one
// halved, so each value is sum c_k T_k(u).
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

namespace hwprops::detail {

struct SaturationSeries {
  double t_critical;  // deg C: the equation's own critical temperature, where x = 0
  double x_critical;  // end of the critical interval
  int degree;         // coefficients per series
  int intervals;      // regular intervals; the line table holds 1 + intervals blocks
  const double* edges;  // intervals + 1 ascending x, from x_critical to x at the triple point
  const double* line;   // per block: three series of `degree` coefficients
  int inverse_degree;  // coefficients per series of the inverse
  int inverse_intervals;
  const double* inverse_edges;  // inverse_intervals + 1 ascending ln p
  const double* inverse;        // per interval: one series of `inverse_degree` coefficients
};

// ln p (p in Pa) and the two saturated volumes (m3/kg) at t. Above t_critical the critical
// point's values (x = 0); below the triple point the last interval's series continued. No
// checks: the callers decide the status first.
struct SeriesLine {
  double lnp, v_liquid, v_vapour;
};
SeriesLine series_line(const SaturationSeries& s, double t) noexcept;

// The saturation temperature (deg C) at ln p, the inverse series (continued a little beyond
// its ends).
double series_temperature(const SaturationSeries& s, double lnp) noexcept;

// Sum c_k T_k(u) for k < n (Clenshaw). Shared with the generator, whose check compares its fits
// through this very evaluation.
double chebyshev_sum(const double* c, int n, double u) noexcept;

// The saturated states at t from the series and the equation's free energy at the two expanded
// volumes: h, s and u of each phase, and the line's slope from Clapeyron's equation. p is the
// given pressure of a pressure call, NaN for the vapour's at its expanded volume.
SaturatedStates states_from_series(double t, double p, double v_liquid, double v_vapour,
                                   FreeEnergy (*free_energy)(double, double)) noexcept;

}  // namespace hwprops::detail
