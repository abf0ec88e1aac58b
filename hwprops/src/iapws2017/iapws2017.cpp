// The 2017 Helmholtz function and its free energy in the library's face.
//
// Arrangement for speed: ln tau once, the density powers delta .. delta^4 by multiplication,
// e^-delta and e^-delta^2 once, and then one exponential per term (tau^t = e^(t ln tau), merged
// with the Gaussian bell); the six sums in one pass. No term divides by delta, so the residual
// part stays finite as delta -> 0 (the dilute gas).
#include "iapws2017.h"

#include <cmath>
#include <limits>

#include "iapws2017_coefficients.h"

namespace hwprops::iapws2017 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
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

[[gnu::always_inline]] inline Reduced residual_with(double tau, double delta,
                                                    double ln_tau) noexcept {
  using namespace coefficients;
  const double pw[5] = {1.0, delta, delta * delta, delta * delta * delta,
                        (delta * delta) * (delta * delta)};
  const double inv_tau = 1.0 / tau;
  const double inv_tau2 = inv_tau * inv_tau;
  const double e1 = std::exp(-delta);
  const double e2 = std::exp(-pw[2]);
  Sums s;
  for (const Polynomial& c : kPolynomial) {
    const double B = c.n * std::exp(c.t * ln_tau);
    const double g = c.t * inv_tau;
    s.add(B, delta_powers(pw, c.d), 0.0, 0.0, g, g * g - c.t * inv_tau2);
  }
  for (const Exponential& c : kExponential) {
    // u = -delta^l, l = 1 or 2.
    const bool l2 = c.l == 2;
    const double B = c.n * std::exp(c.t * ln_tau) * (l2 ? e2 : e1);
    const double ud = l2 ? -2.0 * delta : -1.0;
    const double udd = l2 ? -2.0 : 0.0;
    const double g = c.t * inv_tau;
    s.add(B, delta_powers(pw, c.d), ud, udd, g, g * g - c.t * inv_tau2);
  }
  for (const Gaussian& c : kGaussian) {
    // u = -eta (delta - epsilon)^2 - beta (tau - gamma)^2.
    const double dx = delta - c.epsilon;
    const double tx = tau - c.gamma;
    // Far from its bell (terms 23 and 24, beta near 1200, away from tau = 1.05) the exponential
    // is zero in double: skipped, the same sums, without the library's slow path for an
    // underflow.
    const double u = c.t * ln_tau - c.eta * dx * dx - c.beta * tx * tx;
    if (u < kExpUnderflow) continue;
    const double B = c.n * std::exp(u);
    const double ud = -2.0 * c.eta * dx;
    const double g = c.t * inv_tau - 2.0 * c.beta * tx;
    s.add(B, delta_powers(pw, c.d), ud, -2.0 * c.eta, g, g * g - c.t * inv_tau2 - 2.0 * c.beta);
  }
  return {s.phi, s.phi_d, s.phi_t, s.phi_dd, s.phi_tt, s.phi_dt};
}

[[gnu::always_inline]] inline Reduced ideal_with(double tau, double delta, double ln_tau) noexcept {
  using namespace coefficients;
  const double inv_tau = 1.0 / tau;
  double phi = std::log(delta) + kLnTau * ln_tau + kA1 + kA2 * tau;
  double phi_t = kLnTau * inv_tau + kA2;
  double phi_tt = -kLnTau * inv_tau * inv_tau;
  for (const PlanckEinstein& c : kPlanckEinstein) {
    // v ln(1 - e^-x), x = (u/Tc) tau; d/dtau: v (u/Tc) e/(1 - e); d2: -v (u/Tc)^2 e/(1 - e)^2.
    const double b = c.u / kTc;
    const double e = std::exp(-b * tau);
    const double q = 1.0 / (1.0 - e);
    phi += c.v * std::log1p(-e);
    phi_t += c.v * b * e * q;
    phi_tt -= c.v * b * b * e * q * q;
  }
  const double inv_delta = 1.0 / delta;
  return {phi, inv_delta, phi_t, -inv_delta * inv_delta, phi_tt, 0.0};
}

}  // namespace

Reduced ideal(double tau, double delta) noexcept {
  return ideal_with(tau, delta, std::log(tau));
}

Reduced residual(double tau, double delta) noexcept {
  return residual_with(tau, delta, std::log(tau));
}

FreeEnergy free_energy(double t, double v) noexcept {
  const double T = t + kTZero;
  if (!std::isfinite(t) || !std::isfinite(v) || !(T > 0.0) || !(v > 0.0)) {
    return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  }
  const double rho = 1.0 / v;
  const double delta = rho / kRhoc;
  const double tau = kTc / T;
  const double ln_tau = std::log(tau);
  const Reduced o = ideal_with(tau, delta, ln_tau);
  const Reduced r = residual_with(tau, delta, ln_tau);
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

CriticalPoint critical_point() noexcept {
  // The pressure is the equation's at (Tc, rhoc), 21.661831 MPa, on which its saturation line
  // ends; kPc is the same number to the published digits.
  // Formed once: the flash asks for it at every isobar point and volume solve, and a free-energy
  // evaluation there would cost as much as one of the search's own.
  static const CriticalPoint cp = [] {
    const double t = kTc - kTZero;
    const double v = 1.0 / kRhoc;
    return CriticalPoint{t, v, -free_energy(t, v).Z2};
  }();
  return cp;
}

}  // namespace hwprops::iapws2017
