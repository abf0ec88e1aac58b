// The 2017 free energy in the arrangement it had before its terms were laid out side by side:
// term by term, each with its own delta powers and exponential factor chosen on the spot. Kept
// as the reference the rearranged evaluation is compared with (every value of the six
// derivatives and of the reduced parts, over random states of the equation's range).
#pragma once

#include <cmath>
#include <iterator>
#include <limits>

#include "common/constants.h"
#include "iapws2017/iapws2017.h"
#include "iapws2017/iapws2017_coefficients.h"

namespace hwtest::iapws2017_reference {

using hwprops::FreeEnergy;
using namespace hwprops::iapws2017;
namespace coefficients = hwprops::iapws2017::coefficients;

namespace detail {

// Below this, e^x rounds to zero (the least subnormal double is e^-744.44).
constexpr double kExpUnderflow = -746.0;

// The factors of delta^d in a term and its first two delta-derivatives: delta^d, d delta^(d-1),
// d (d-1) delta^(d-2), from the powers pw[k] = delta^k (d = 1 .. 4; the last factor is 0 at d = 1
// without touching delta^-1).
struct DeltaPowers {
  double p0, p1, p2;
};
[[gnu::always_inline]] inline DeltaPowers delta_powers(const double* pw, int d) noexcept {
  const double dd = static_cast<double>(d);
  return {pw[d], dd * pw[d - 1], d >= 2 ? dd * (dd - 1.0) * pw[d - 2] : 0.0};
}

// Adds the term B delta^d e^(u) (B holding n, tau^t and the exponential) with the derivatives of
// u: ud, udd in delta, g = t/tau + u_tau and gt = g^2 - t/tau^2 + u_tautau.
struct Sums {
  double phi = 0.0, phi_d = 0.0, phi_t = 0.0, phi_dd = 0.0, phi_tt = 0.0, phi_dt = 0.0;
  [[gnu::always_inline]] void add(double B, const DeltaPowers& p, double ud, double udd, double g,
                                  double gt) noexcept {
    const double f = B * p.p0;
    const double fd = B * (p.p1 + p.p0 * ud);
    const double fdd = B * (p.p2 + 2.0 * p.p1 * ud + p.p0 * (ud * ud + udd));
    phi += f;
    phi_d += fd;
    phi_dd += fdd;
    phi_t += f * g;
    phi_tt += f * gt;
    phi_dt += fd * g;
  }
};

// Everything of a term that depends on tau alone: n tau^t (times nothing yet), the tau factors
// g and gt of the derivatives, for a Gaussian t ln tau and beta (tau - gamma)^2 apart (they enter
// its exponent in the order the full expression takes them); the ideal part's tau terms.
// An isotherm's evaluations (a volume solve, the saturation's Newton steps, a spinodal) share
// one tau: the last tau's parts are kept per thread and the density parts added to them, by the
// same operations in the same order whether kept or new, so the sums do not depend on what was
// evaluated before.
constexpr int kNp = static_cast<int>(std::size(coefficients::kPolynomial));
constexpr int kNe = static_cast<int>(std::size(coefficients::kExponential));
constexpr int kNg = static_cast<int>(std::size(coefficients::kGaussian));
constexpr int kNpe = static_cast<int>(std::size(coefficients::kPlanckEinstein));

struct TauPart {
  double tau = hwprops::kNaN;
  double Bp[kNp], gp[kNp], gtp[kNp];  // n tau^t, g, gt
  double Be[kNe], ge[kNe], gte[kNe];
  double tl[kNg], bt[kNg], gg[kNg], gtg[kNg];  // t ln tau, beta (tau - gamma)^2, g, gt
  double ideal_ln, ideal_a2, ideal_v[kNpe];  // kLnTau ln tau, kA2 tau, v ln(1 - e^-x)
  double ideal_t, ideal_tt;                  // phi0_t, phi0_tt
};

inline void fill_tau_part(TauPart& a, double tau, double ln_tau) noexcept {
  using namespace coefficients;
  a.tau = tau;
  const double inv_tau = 1.0 / tau;
  const double inv_tau2 = inv_tau * inv_tau;
  for (int i = 0; i < kNp; ++i) {
    const Polynomial& c = kPolynomial[i];
    a.Bp[i] = c.n * std::exp(c.t * ln_tau);
    const double g = c.t * inv_tau;
    a.gp[i] = g;
    a.gtp[i] = g * g - c.t * inv_tau2;
  }
  for (int i = 0; i < kNe; ++i) {
    const Exponential& c = kExponential[i];
    a.Be[i] = c.n * std::exp(c.t * ln_tau);
    const double g = c.t * inv_tau;
    a.ge[i] = g;
    a.gte[i] = g * g - c.t * inv_tau2;
  }
  for (int i = 0; i < kNg; ++i) {
    const Gaussian& c = kGaussian[i];
    const double tx = tau - c.gamma;
    a.tl[i] = c.t * ln_tau;
    a.bt[i] = c.beta * tx * tx;
    const double g = c.t * inv_tau - 2.0 * c.beta * tx;
    a.gg[i] = g;
    a.gtg[i] = g * g - c.t * inv_tau2 - 2.0 * c.beta;
  }
  a.ideal_ln = kLnTau * ln_tau;
  a.ideal_a2 = kA2 * tau;
  double phi_t = kLnTau * inv_tau + kA2;
  double phi_tt = -kLnTau * inv_tau * inv_tau;
  for (int i = 0; i < kNpe; ++i) {
    // v ln(1 - e^-x), x = (u/Tc) tau; d/dtau: v (u/Tc) e/(1 - e); d2: -v (u/Tc)^2 e/(1 - e)^2.
    const PlanckEinstein& c = kPlanckEinstein[i];
    const double b = c.u / kTc;
    const double e = std::exp(-b * tau);
    const double q = 1.0 / (1.0 - e);
    a.ideal_v[i] = c.v * std::log1p(-e);
    phi_t += c.v * b * e * q;
    phi_tt -= c.v * b * b * e * q * q;
  }
  a.ideal_t = phi_t;
  a.ideal_tt = phi_tt;
}

// The parts at tau: the kept ones if tau is the last one asked for on this thread.
inline const TauPart& tau_part(double tau) noexcept {
  thread_local TauPart kept;
  if (!(kept.tau == tau)) fill_tau_part(kept, tau, std::log(tau));
  return kept;
}

[[gnu::always_inline]] inline Reduced residual_with(const TauPart& a, double delta) noexcept {
  using namespace coefficients;
  const double pw[5] = {1.0, delta, delta * delta, delta * delta * delta,
                        (delta * delta) * (delta * delta)};
  const double e1 = std::exp(-delta);
  const double e2 = std::exp(-pw[2]);
  Sums s;
  for (int i = 0; i < kNp; ++i) {
    s.add(a.Bp[i], delta_powers(pw, kPolynomial[i].d), 0.0, 0.0, a.gp[i], a.gtp[i]);
  }
  for (int i = 0; i < kNe; ++i) {
    // u = -delta^l, l = 1 or 2.
    const Exponential& c = kExponential[i];
    const bool l2 = c.l == 2;
    const double B = a.Be[i] * (l2 ? e2 : e1);
    const double ud = l2 ? -2.0 * delta : -1.0;
    const double udd = l2 ? -2.0 : 0.0;
    s.add(B, delta_powers(pw, c.d), ud, udd, a.ge[i], a.gte[i]);
  }
  for (int i = 0; i < kNg; ++i) {
    // u = -eta (delta - epsilon)^2 - beta (tau - gamma)^2.
    const Gaussian& c = kGaussian[i];
    const double dx = delta - c.epsilon;
    // Far from its bell (terms 23 and 24, beta near 1200, away from tau = 1.05) the exponential
    // is zero in double: skipped, the same sums, without the library's slow path for an
    // underflow.
    const double u = a.tl[i] - c.eta * dx * dx - a.bt[i];
    if (u < kExpUnderflow) continue;
    const double B = c.n * std::exp(u);
    const double ud = -2.0 * c.eta * dx;
    s.add(B, delta_powers(pw, c.d), ud, -2.0 * c.eta, a.gg[i], a.gtg[i]);
  }
  return {s.phi, s.phi_d, s.phi_t, s.phi_dd, s.phi_tt, s.phi_dt};
}

[[gnu::always_inline]] inline Reduced ideal_with(const TauPart& a, double delta) noexcept {
  using namespace coefficients;
  double phi = std::log(delta) + a.ideal_ln + kA1 + a.ideal_a2;
  for (int i = 0; i < kNpe; ++i) phi += a.ideal_v[i];
  const double inv_delta = 1.0 / delta;
  return {phi, inv_delta, a.ideal_t, -inv_delta * inv_delta, a.ideal_tt, 0.0};
}

}  // namespace detail

using namespace detail;

inline Reduced ideal(double tau, double delta) noexcept {
  return ideal_with(tau_part(tau), delta);
}

inline Reduced residual(double tau, double delta) noexcept {
  return residual_with(tau_part(tau), delta);
}

inline FreeEnergy free_energy(double t, double v) noexcept {
  const double T = t + hwprops::kKelvinOffset;
  if (!std::isfinite(t) || !std::isfinite(v) || !(T > 0.0) || !(v > 0.0)) {
    return {hwprops::kNaN, hwprops::kNaN, hwprops::kNaN, hwprops::kNaN, hwprops::kNaN, hwprops::kNaN};
  }
  const double rho = 1.0 / v;
  const double delta = rho / kRhoc;
  const double tau = kTc / T;
  const TauPart& a = tau_part(tau);
  const Reduced o = ideal_with(a, delta);
  const Reduced r = residual_with(a, delta);
  // The ideal part's delta derivatives are 1/delta and -1/delta^2; with them delta phi_d and
  // delta (2 phi_d + delta phi_dd) are 1 + delta phir_d and 1 + 2 delta phir_d + delta^2 phir_dd,
  // formed here without the round trip through 1/delta.
  const double phi = o.phi + r.phi;
  const double phi_t = o.phi_t + r.phi_t;
  const double phi_tt = o.phi_tt + r.phi_tt;
  const double d_phi_d = 1.0 + delta * r.phi_d;
  const double d_phi_dd = 1.0 + delta * (2.0 * r.phi_d + delta * r.phi_dd);
  const double RT = kR * T;
  return {RT * phi,
          kR * (phi - tau * phi_t),
          -RT * rho * d_phi_d,
          kR * tau * tau * phi_tt / T,
          -kR * rho * (d_phi_d - delta * tau * r.phi_dt),
          RT * rho * rho * d_phi_dd};
}

}  // namespace hwtest::iapws2017_reference
