// The phase equilibrium of a multiparameter equation at one temperature in its reduced
// variables, and the six-term ancillary sums its start comes from: written once for every
// equation whose residual part phir(tau, delta) is at hand.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/reduced_helmholtz.h"

namespace hwprops::detail {

// An ancillary equation's sum of n_i theta^e_i (theta = 1 - T/Tc).
struct AncillaryTerms {
  double n[6], e[6];
};
inline double ancillary_sum(const AncillaryTerms& a, double theta) noexcept {
  double s = 0.0;
  for (int i = 0; i < 6; ++i) s += a.n[i] * std::pow(theta, a.e[i]);
  return s;
}

// The reduced pressure and Gibbs-energy functions of the phase equilibrium at one temperature:
// J = delta (1 + delta phir_d) = p / (rhoc R T), K = delta phir_d + phir + ln delta (g/(RT) less
// the ideal part's temperature terms, which both phases share), and their delta-derivatives.
struct EquilibriumTerms {
  double J, K, J_d, K_d;
};
template <class Residual>
EquilibriumTerms equilibrium_terms(Residual residual, double tau, double delta) noexcept {
  const Reduced r = residual(tau, delta);
  const double J_d = 1.0 + delta * (2.0 * r.phi_d + delta * r.phi_dd);
  return {delta * (1.0 + delta * r.phi_d), delta * r.phi_d + r.phi + std::log(delta), J_d,
          J_d / delta};
}

// Newton's method on J(dl) = J(dv), K(dl) = K(dv) from reduced densities dl > 1 > dv. False if it
// does not converge to two distinct densities.
//
// Stopping: far from the critical point the steps fall below 1e-13 of the densities. Near it the
// determinant of the system tends to zero and the rounding of J and K (about 1e-15) leaves the
// densities uncertain by about 1e-15/det (1e-9 at 0.01 K below Tc on the 2017 equation, where
// det = 4e-11): the steps stop shrinking there and wander at that level. So the iteration also
// ends once a small step (below 1e-6) is no smaller than the one before it: the densities are
// then as good as the equation's rounding defines them.
template <class Residual>
bool equilibrium_densities(Residual residual, double tau, double& dl, double& dv) noexcept {
  double last_step = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 100; ++i) {
    const EquilibriumTerms l = equilibrium_terms(residual, tau, dl);
    const EquilibriumTerms v = equilibrium_terms(residual, tau, dv);
    const double det = v.J_d * l.K_d - l.J_d * v.K_d;
    const double fJ = v.J - l.J;
    const double fK = v.K - l.K;
    const double step_l = (fK * v.J_d - fJ * v.K_d) / det;
    const double step_v = (fK * l.J_d - fJ * l.K_d) / det;
    if (!std::isfinite(step_l) || !std::isfinite(step_v)) return false;
    const double step = std::max(std::fabs(step_l) / dl, std::fabs(step_v) / dv);
    if (step < 1e-6 && step >= last_step) return dl > dv;
    last_step = step;
    // Keep both densities positive and on their sides of the critical density.
    double nl = dl + step_l;
    double nv = dv + step_v;
    if (!(nl > 1.0)) nl = 0.5 * (dl + 1.0);
    if (!(nv < 1.0)) nv = 0.5 * (dv + 1.0);
    if (!(nv > 0.0)) nv = 0.5 * dv;
    dl = nl;
    dv = nv;
    if (step <= 1e-13) return dl > dv;
  }
  return false;
}

}  // namespace hwprops::detail
