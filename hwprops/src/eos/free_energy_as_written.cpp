// The Helmholtz free energy of heavy water in the arrangement as written:
// psi(T, rho) = psi0(T) + R*T*(ln rho + rho*Q(rho, tau)), evaluated with its first and second
// derivatives and turned into (T, v) and SI units.
//
// Every formula keeps the arrangement in which users compare the last printed digit: one named
// intermediate per line, left to right as written, integer powers through std::pow with a double
// exponent, the running power of the density polynomial by explicit multiplication. This is the
// reference the fast evaluation (free_energy.cpp) is held to, and the one the independent model
// reproduces bit for bit.
#include <hwprops/free_energy.h>
#include "numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "eos/free_energy_coefficients.h"

namespace hwprops {
namespace {

using namespace free_energy_constants;

// One column's density function q(rho) and its first and second rho-derivatives.
struct Column {
  double q, q1, q2;
};

Column density_column(std::size_t col, double rho, double drho, double e) noexcept {
  const Numbers& k = kNumbers;
  double q = k.ZERO;
  double q1 = k.ZERO;
  double q2 = k.ZERO;
  double w = k.ONE;
  for (std::size_t row = 0; row < 8; ++row) {
    const double i = static_cast<double>(row + 1);
    const double a = kA[row][col] * w;
    const double a1 = (i - k.ONE) * a / drho;
    const double a2 = (i - k.TWO) * a1 / drho;
    q = q + a;
    q1 = q1 + a1;
    q2 = q2 + a2;
    w = w * drho;
  }
  const double a9 = kA[8][col];
  const double a10 = kA[9][col];
  const double b = a9 + a10 * rho;
  q = q + e * b;
  q1 = q1 + e * (a10 - kE * b);
  q2 = q2 + e * kE * (kE * b - k.TWO * a10);
  return {q, q1, q2};
}

// Temperature factor P = dtau^n of a column with n = j - 2, and its derivatives P', P''.
struct Factor {
  double p, p1, p2;
};

Factor temperature_factor(int n, double dtau) noexcept {
  const double en = static_cast<double>(n);
  if (dtau == kNumbers.ZERO) {
    // tau exactly 2.53 (columns 2 to 7): the quotients below are 0/0 as written; their values are
    // n*dtau^(n-1) and n*(n-1)*dtau^(n-2) at dtau = 0, so only n = 1 has P' = 1 and only n = 2
    // has P'' = 2.
    return {n == 0 ? 1.0 : 0.0, n == 1 ? 1.0 : 0.0, n == 2 ? 2.0 : 0.0};
  }
  const double p = std::pow(dtau, en);
  const double p1 = en * p / dtau;
  const double p2 = (en - kNumbers.ONE) * p1 / dtau;
  return {p, p1, p2};
}

}  // namespace

FreeEnergy free_energy_as_written(double t, double v) noexcept {
  const Numbers& k = kNumbers;

  // Reduced variables; undefined states answer NaN.
  const std::optional<ReducedState> state = reduced_state(t, v);
  if (!state) return kUndefined;
  const double T = state->T;
  const double rho = state->rho;
  const double tau = state->tau;
  const double tau_T = -k.E3 / std::pow(T, 2.0);
  const double tau_TT = -k.TWO * tau_T / T;
  const double lnT = std::log(T);
  const double lnrho = std::log(rho);
  const double e = std::exp(-kE * rho);

  // Ideal-gas part, J/g.
  double sigma0 = k.ZERO;
  double sigma1 = k.ZERO;
  double sigma2 = k.ZERO;
  for (int i = 1; i <= 6; ++i) {
    const double c = kC[static_cast<std::size_t>(i - 1)];
    const double di = static_cast<double>(i);
    sigma0 = sigma0 + c * std::pow(tau, static_cast<double>(1 - i));
    sigma1 = sigma1 + (k.ONE - di) * c * std::pow(tau, static_cast<double>(-i));
    sigma2 = sigma2 + di * (di - k.ONE) * c * std::pow(tau, static_cast<double>(-i - 1));
  }
  const double c7 = kC[6];
  const double c8 = kC[7];
  const double psi0 = sigma0 + (c7 + c8 / tau) * lnT;
  const double psi0_T = c8 * (k.EM3 - lnT * tau_T / std::pow(tau, 2.0)) + c7 / T + sigma1 * tau_T;
  const double psi0_TT = c8 / (tau * std::pow(T, 2.0)) - c7 / std::pow(T, 2.0) +
                         sigma2 * std::pow(tau_T, 2.0) + sigma1 * tau_TT;

  // Residual function.
  double s0 = k.ZERO;
  double s1 = k.ZERO;
  double s2 = k.ZERO;
  double s3 = k.ZERO;
  double s4 = k.ZERO;
  double s5 = k.ZERO;
  // At tau exactly tau_c the j = 1 factor 1/dtau is infinite while d = 0; in the limit the column
  // contributes its q, q', q'' to Q, Q_rho, Q_rhorho and nothing to the tau-derivatives. At every
  // other tau this stays zero, and adding it changes no bit.
  Column at_tau_c{k.ZERO, k.ZERO, k.ZERO};
  for (std::size_t col = 0; col < kColumns; ++col) {
    const double dtau = tau - kTauA[col];
    double drho = rho - kRhoA[col];
    if (std::fabs(drho) < kDelta) {
      drho = kDelta;
    }
    const Column c = density_column(col, rho, drho, e);
    if (col == 0 && dtau == k.ZERO) {
      at_tau_c = c;
      continue;
    }
    const Factor f = temperature_factor(static_cast<int>(col + 1) - 2, dtau);
    s0 = s0 + f.p * c.q;
    s1 = s1 + f.p1 * c.q;
    s2 = s2 + f.p2 * c.q;
    s3 = s3 + f.p * c.q1;
    s4 = s4 + f.p * c.q2;
    s5 = s5 + f.p1 * c.q1;
  }
  // Near tau_c, d*S1 + S0 cancels two terms of size q/d and 2*S1 + d*S2 two of size q/d^2: Z11
  // holds only about 1e-7 relative 0.01 K from T = 1000/1.553 K, and about 1e-3 at 1e-4 K. The
  // arrangement stays as it is, because the printed digits are compared with it.
  const double d = tau - kTauC;
  const double Q = d * s0 + at_tau_c.q;
  const double Q_tau = d * s1 + s0;
  const double Q_tautau = k.TWO * s1 + d * s2;
  const double Q_rho = d * s3 + at_tau_c.q1;
  const double Q_rhorho = d * s4 + at_tau_c.q2;
  const double Q_rhotau = d * s5 + s3;
  const double Q_T = Q_tau * tau_T;
  const double Q_TT = Q_tautau * std::pow(tau_T, 2.0) + Q_tau * tau_TT;
  const double Q_rhoT = Q_rhotau * tau_T;

  // Free energy and its derivatives in (T, rho), J/g.
  const double psi = psi0 + kR * T * (lnrho + rho * Q);
  const double psi_T = psi0_T + kR * (lnrho + rho * Q + T * rho * Q_T);
  const double psi_rho = kR * T * (k.ONE / rho + Q + rho * Q_rho);
  const double psi_TT = psi0_TT + kR * rho * (k.TWO * Q_T + T * Q_TT);
  const double psi_rhoT = kR * (k.ONE / rho + Q + rho * Q_rho) + kR * T * (Q_T + rho * Q_rhoT);
  const double psi_rhorho =
      kR * T * (-k.ONE / std::pow(rho, 2.0) + k.TWO * Q_rho + rho * Q_rhorho);

  // To (T, v) and SI units, with d(rho)/dv = -1000*rho^2.
  const double Z = k.E3 * psi;
  const double Z1 = k.E3 * psi_T;
  const double Z2 = -k.E6 * std::pow(rho, 2.0) * psi_rho;
  const double Z11 = k.E3 * psi_TT;
  const double Z12 = -k.E6 * std::pow(rho, 2.0) * psi_rhoT;
  const double Z22 = kE9 * std::pow(rho, 3.0) * (k.TWO * psi_rho + rho * psi_rhorho);
  return {Z, Z1, Z2, Z11, Z12, Z22};
}

}  // namespace hwprops
