// The 2017 Helmholtz function and its free energy in the library's face.
//
// Arrangement for speed, with every value the result of the same operations on the same operands
// in the same order as the term-by-term arrangement (tests/iapws2017_reference.h), so bit for bit
// the same:
//   - ln tau once, the density powers delta .. delta^4 by multiplication, e^-delta and e^-delta^2
//     once, and one exponential per Gaussian term (tau^t = e^(t ln tau) merged with its bell);
//   - the 24 terms laid out side by side (structure of arrays): their coefficients, delta
//     exponents and exponential factors by table, every term of a kind through the same
//     branch-free arithmetic, which the compiler spreads over the lanes of a vector (a lane of a
//     vector operation is the scalar IEEE operation on that lane's operands). A term the
//     equation leaves out of a sum (ud = 0 for the polynomial terms, the second derivative of
//     delta at d = 1) enters through an exact zero factor, as it did;
//   - the six sums then added term by term in the terms' order;
//   - the parts of tau alone kept for the next evaluation at the same temperature (tau_part).
// No term divides by delta, so the residual part stays finite as delta -> 0 (the dilute gas).
#include "iapws2017.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>

#include "iapws2017_coefficients.h"

namespace hwprops::iapws2017 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Below this, e^x rounds to zero (the least subnormal double is e^-744.44).
constexpr double kExpUnderflow = -746.0;

constexpr int kNp = static_cast<int>(std::size(coefficients::kPolynomial));
constexpr int kNe = static_cast<int>(std::size(coefficients::kExponential));
constexpr int kNg = static_cast<int>(std::size(coefficients::kGaussian));
constexpr int kNpe = static_cast<int>(std::size(coefficients::kPlanckEinstein));
// The terms in the release's order: polynomial, exponential, Gaussian.
constexpr int kTerms = kNp + kNe + kNg;
constexpr int kFirstExponential = kNp;
constexpr int kFirstGaussian = kNp + kNe;

// Two terms side by side, one per lane of a vector (every x86-64 has them; elsewhere the
// compiler splits them into scalar operations, with the same results).
typedef double Lanes __attribute__((vector_size(16)));
typedef long long Mask __attribute__((vector_size(16)));
constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
static_assert(kTerms % kWidth == 0, "the terms fill whole vectors");

[[gnu::always_inline]] inline Lanes load(const double* p) noexcept {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(double* p, const Lanes& v) noexcept {
  __builtin_memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline Lanes splat(double x) noexcept {
  Lanes v;
  for (int lane = 0; lane < kWidth; ++lane) v[lane] = x;
  return v;
}

// The coefficients by term, one array per coefficient. The factors of delta^d in a term and its
// first two delta-derivatives are delta^d, d delta^(d-1) and d (d-1) delta^(d-2), taken from
// the powers pw[k] = delta^k at the indices d, d - 1 and d - 2 (0 at d = 1, where the factor
// d (d-1) is 0 and delta^-1 is never touched).
struct Layout {
  std::array<double, kTerms> n{}, t{};
  std::array<int, kTerms> i0{}, i1{}, i2{};  // d, d - 1, max(d - 2, 0)
  std::array<double, kTerms> d1{}, d2{};     // d, d (d - 1)
  std::array<bool, kNe> square{};            // exponential term with e^(-delta^2)
  std::array<double, kNg> eta{}, beta{}, gamma{}, epsilon{};
};

constexpr Layout make_layout() {
  using namespace coefficients;
  Layout a;
  auto put = [&a](int i, double n, double t, int d) {
    const double dd = static_cast<double>(d);
    a.n[i] = n;
    a.t[i] = t;
    a.i0[i] = d;
    a.i1[i] = d - 1;
    a.i2[i] = d >= 2 ? d - 2 : 0;
    a.d1[i] = dd;
    a.d2[i] = d >= 2 ? dd * (dd - 1.0) : 0.0;
  };
  for (int i = 0; i < kNp; ++i) put(i, kPolynomial[i].n, kPolynomial[i].t, kPolynomial[i].d);
  for (int i = 0; i < kNe; ++i) {
    put(kFirstExponential + i, kExponential[i].n, kExponential[i].t, kExponential[i].d);
    a.square[i] = kExponential[i].l == 2;
  }
  for (int i = 0; i < kNg; ++i) {
    const Gaussian& c = kGaussian[i];
    put(kFirstGaussian + i, c.n, c.t, c.d);
    a.eta[i] = c.eta;
    a.beta[i] = c.beta;
    a.gamma[i] = c.gamma;
    a.epsilon[i] = c.epsilon;
  }
  return a;
}
constexpr Layout kLayout = make_layout();

static_assert([] {
  for (int i = 0; i < kTerms; ++i) {
    if (kLayout.i0[i] < 1 || kLayout.i0[i] > 4) return false;
  }
  for (const auto& c : coefficients::kExponential) {
    if (c.l != 1 && c.l != 2) return false;
  }
  return true;
}(), "delta exponents 1 to 4 (the powers formed), exponential terms e^-delta or e^-delta^2");

// Everything of a term that depends on tau alone: n tau^t for the polynomial and exponential
// terms, the tau factors g = t/tau + u_tau and gt = g^2 - t/tau^2 + u_tautau of the derivatives,
// for a Gaussian t ln tau and beta (tau - gamma)^2 apart (they enter its exponent in the order
// the full expression takes them); the ideal part's tau terms.
// An isotherm's evaluations (a volume solve, the saturation's Newton steps, a spinodal) share
// one tau: the last tau's parts are kept per thread and the density parts added to them, by the
// same operations in the same order whether kept or new, so the sums do not depend on what was
// evaluated before.
struct TauPart {
  double tau = kNaN;
  alignas(32) std::array<double, kTerms> B{};  // n tau^t (Gaussians: unused)
  alignas(32) std::array<double, kTerms> g{}, gt{};
  alignas(32) std::array<double, kNg> tl{}, bt{};  // t ln tau, beta (tau - gamma)^2
  double ideal_ln, ideal_a2, ideal_v[kNpe];  // kLnTau ln tau, kA2 tau, v ln(1 - e^-x)
  double ideal_t, ideal_tt;                  // phi0_t, phi0_tt
};

void fill_tau_part(TauPart& a, double tau, double ln_tau) noexcept {
  using namespace coefficients;
  const Layout& c = kLayout;
  a.tau = tau;
  const double inv_tau = 1.0 / tau;
  const double inv_tau2 = inv_tau * inv_tau;
  for (int i = 0; i < kFirstGaussian; ++i) a.B[i] = c.n[i] * std::exp(c.t[i] * ln_tau);
  for (int i = 0; i < kFirstGaussian; ++i) {
    const double g = c.t[i] * inv_tau;
    a.g[i] = g;
    a.gt[i] = g * g - c.t[i] * inv_tau2;
  }
  for (int i = 0; i < kNg; ++i) {
    const int k = kFirstGaussian + i;
    const double tx = tau - c.gamma[i];
    a.B[k] = 0.0;
    a.tl[i] = c.t[k] * ln_tau;
    a.bt[i] = c.beta[i] * tx * tx;
    const double g = c.t[k] * inv_tau - 2.0 * c.beta[i] * tx;
    a.g[k] = g;
    a.gt[k] = g * g - c.t[k] * inv_tau2 - 2.0 * c.beta[i];
  }
  a.ideal_ln = kLnTau * ln_tau;
  a.ideal_a2 = kA2 * tau;
  double phi_t = kLnTau * inv_tau + kA2;
  double phi_tt = -kLnTau * inv_tau * inv_tau;
  for (int i = 0; i < kNpe; ++i) {
    // v ln(1 - e^-x), x = (u/Tc) tau; d/dtau: v (u/Tc) e/(1 - e); d2: -v (u/Tc)^2 e/(1 - e)^2.
    const PlanckEinstein& pe = kPlanckEinstein[i];
    const double b = pe.u / kTc;
    const double e = std::exp(-b * tau);
    const double q = 1.0 / (1.0 - e);
    a.ideal_v[i] = pe.v * std::log1p(-e);
    phi_t += pe.v * b * e * q;
    phi_tt -= pe.v * b * b * e * q * q;
  }
  a.ideal_t = phi_t;
  a.ideal_tt = phi_tt;
}

// The parts at tau: the kept ones if tau is the last one asked for on this thread.
const TauPart& tau_part(double tau) noexcept {
  thread_local TauPart kept;
  if (!(kept.tau == tau)) fill_tau_part(kept, tau, std::log(tau));
  return kept;
}

// The residual part at delta on the parts of tau. Each term is B delta^d e^(u) (B holding n,
// tau^t and the exponential), with the derivatives of u: ud, udd in delta; its six
// contributions are f = B delta^d, fd, fdd in delta and f g, f gt, fd g.
[[gnu::always_inline]] inline Reduced residual_with(const TauPart& a, double delta) noexcept {
  const Layout& c = kLayout;
  const double pw[5] = {1.0, delta, delta * delta, delta * delta * delta,
                        (delta * delta) * (delta * delta)};
  const double e1 = std::exp(-delta);
  const double e2 = std::exp(-pw[2]);

  alignas(32) std::array<double, kTerms> B, ud, udd, p0, p1, p2;
  // A term whose exponential is zero in double (terms 23 and 24, beta near 1200, away from
  // tau = 1.05) adds -0.0 to each sum, which leaves every sum as it is: the sums are those
  // without it, and the library's slow path for an underflowing exponential is not taken.
  alignas(32) std::array<double, kTerms> skip{};  // 1 where skipped, else 0
  for (int i = 0; i < kTerms; ++i) {
    p0[i] = pw[c.i0[i]];
    p1[i] = c.d1[i] * pw[c.i1[i]];
    p2[i] = c.d2[i] * pw[c.i2[i]];
  }
  for (int i = 0; i < kFirstExponential; ++i) {
    B[i] = a.B[i];
    ud[i] = 0.0;
    udd[i] = 0.0;
  }
  for (int i = 0; i < kNe; ++i) {
    // u = -delta^l, l = 1 or 2.
    const int k = kFirstExponential + i;
    const bool l2 = c.square[i];
    B[k] = a.B[k] * (l2 ? e2 : e1);
    ud[k] = l2 ? -2.0 * delta : -1.0;
    udd[k] = l2 ? -2.0 : 0.0;
  }
  alignas(32) std::array<double, kNg> u;
  for (int i = 0; i < kNg; ++i) {
    // u = -eta (delta - epsilon)^2 - beta (tau - gamma)^2.
    const int k = kFirstGaussian + i;
    const double dx = delta - c.epsilon[i];
    u[i] = a.tl[i] - c.eta[i] * dx * dx - a.bt[i];
    ud[k] = -2.0 * c.eta[i] * dx;
    udd[k] = -2.0 * c.eta[i];
    skip[k] = u[i] < kExpUnderflow ? 1.0 : 0.0;
  }
  for (int i = 0; i < kNg; ++i) {
    const int k = kFirstGaussian + i;
    B[k] = skip[k] != 0.0 ? 0.0 : c.n[k] * std::exp(u[i]);
  }

  alignas(32) std::array<double, kTerms> f, fd, fdd, ft, ftt, fdt;
  const Lanes minus_zero = splat(-0.0);
  const Lanes two = splat(2.0);
  for (int i = 0; i < kTerms; i += kWidth) {
    const Lanes b = load(&B[i]);
    const Lanes x = load(&ud[i]);
    const Lanes q0 = load(&p0[i]);
    const Lanes q1 = load(&p1[i]);
    const Lanes fi = b * q0;
    const Lanes fdi = b * (q1 + q0 * x);
    const Lanes fddi = b * (load(&p2[i]) + two * q1 * x + q0 * (x * x + load(&udd[i])));
    const Mask out = load(&skip[i]) != 0.0;
    const Lanes g = load(&a.g[i]);
    store(&f[i], out ? minus_zero : fi);
    store(&fd[i], out ? minus_zero : fdi);
    store(&fdd[i], out ? minus_zero : fddi);
    store(&ft[i], out ? minus_zero : fi * g);
    store(&ftt[i], out ? minus_zero : fi * load(&a.gt[i]));
    store(&fdt[i], out ? minus_zero : fdi * g);
  }
  Reduced r{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < kTerms; ++i) {
    r.phi += f[i];
    r.phi_d += fd[i];
    r.phi_dd += fdd[i];
    r.phi_t += ft[i];
    r.phi_tt += ftt[i];
    r.phi_dt += fdt[i];
  }
  return r;
}

[[gnu::always_inline]] inline Reduced ideal_with(const TauPart& a, double delta) noexcept {
  using namespace coefficients;
  double phi = std::log(delta) + a.ideal_ln + kA1 + a.ideal_a2;
  for (int i = 0; i < kNpe; ++i) phi += a.ideal_v[i];
  const double inv_delta = 1.0 / delta;
  return {phi, inv_delta, a.ideal_t, -inv_delta * inv_delta, a.ideal_tt, 0.0};
}

}  // namespace

Reduced ideal(double tau, double delta) noexcept {
  return ideal_with(tau_part(tau), delta);
}

Reduced residual(double tau, double delta) noexcept {
  return residual_with(tau_part(tau), delta);
}

FreeEnergy free_energy(double t, double v) noexcept {
  const double T = t + kTZero;
  if (!std::isfinite(t) || !std::isfinite(v) || !(T > 0.0) || !(v > 0.0)) {
    return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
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
