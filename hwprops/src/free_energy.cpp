// The Helmholtz free energy of heavy water: psi(T, rho) = psi0(T) + R*T*(ln rho + rho*Q(rho, tau)),
// evaluated with its first and second derivatives and turned into (T, v) and SI units.
//
// This is the evaluation every solve runs. It returns, bit for bit, what the arrangement as
// written returns (free_energy_as_written.cpp, the reference it is tested against): the same
// operations on the same operands in the same order, with only the work that cannot change a bit
// taken away:
//   - every std::pow(x, n) is exact_power's, which returns std::pow's result at a fraction of the
//     cost, and each distinct power is formed once (T^2 and rho^2 enter three times each, the
//     powers of 1/tau two or three times);
//   - the density polynomial skips what adds an exact zero: rows 5 to 8 of columns 3 to 7, whose
//     coefficients are zero, the first derivative of row 1 and the second of rows 1 and 2, whose
//     factors (i - 1) and (i - 2) are zero; adding a zero to a sum that is not a negative zero
//     changes no bit, and none of these sums starts as one;
//   - columns 2 to 7 form the same running power drho^(i-1) from the same drho, so it is formed
//     once for all six;
//   - the loops over rows and columns are unrolled at compile time.
// Where the density is so large that the running power of the polynomial overflows (the written
// arrangement then answers NaN through 0 * infinity), the written arrangement itself is called.
// One named intermediate per line; no contraction, no fast-math (the build's flags).
#include <hwprops/free_energy.h>
#include <hwprops/records.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "exact_power.h"
#include "free_energy_coefficients.h"

namespace hwprops {
namespace {

using namespace free_energy_constants;

// One column's density function q(rho) and its first and second rho-derivatives.
struct Column {
  double q, q1, q2;
};

// The running power of the density polynomial, w = drho^(i-1) for rows i = 1..8, formed as the
// written loop forms it (w = 1, then w = w * drho after every row). Columns 2 to 7 share one drho,
// so they share these bits too.
using RunningPowers = std::array<double, 8>;

RunningPowers running_powers(double drho) noexcept {
  RunningPowers w{};
  w[0] = NUMCON.ONE;
  for (std::size_t row = 1; row < w.size(); ++row) w[row] = w[row - 1] * drho;
  return w;
}

// The written loop over rows 1 to kRowsUsed of column kCol, without the terms that are exact zeros
// (see the file comment). For kRowsUsed = 4 the rows 5 to 8 are skipped: their coefficients are
// zero, and with a finite running power each adds a zero.
template <std::size_t kCol, std::size_t kRowsUsed>
Column density_column(double rho, double drho, const RunningPowers& w, double e) noexcept {
  const NumconRecord& k = NUMCON;
  double q = k.ZERO;
  double q1 = k.ZERO;
  double q2 = k.ZERO;
  [&]<std::size_t... kRow>(std::index_sequence<kRow...>) {
    (
        [&] {
          constexpr double i = static_cast<double>(kRow + 1);
          const double a = kA[kRow][kCol] * w[kRow];
          q = q + a;
          if constexpr (kRow >= 1) {
            const double a1 = (i - k.ONE) * a / drho;
            q1 = q1 + a1;
            if constexpr (kRow >= 2) {
              const double a2 = (i - k.TWO) * a1 / drho;
              q2 = q2 + a2;
            }
          }
        }(),
        ...);
  }(std::make_index_sequence<kRowsUsed>{});
  const double a9 = kA[8][kCol];
  const double a10 = kA[9][kCol];
  const double b = a9 + a10 * rho;
  q = q + e * b;
  q1 = q1 + e * (a10 - kE * b);
  q2 = q2 + e * kE * (kE * b - k.TWO * a10);
  return {q, q1, q2};
}

static_assert(kA[4][2] == 0 && kA[5][3] == 0 && kA[6][4] == 0 && kA[7][5] == 0 && kA[7][6] == 0 &&
                  kA[4][6] == 0,
              "rows 5 to 8 of columns 3 to 7 are zero");

// Temperature factor P = dtau^n of a column with n = j - 2, and its derivatives P', P'', with
// p = std::pow(dtau, n) handed in.
struct Factor {
  double p, p1, p2;
};

Factor temperature_factor(int n, double dtau, double p) noexcept {
  const double en = static_cast<double>(n);
  if (dtau == NUMCON.ZERO) {
    // tau exactly 2.53 (columns 2 to 7): the quotients below are 0/0 as written; their values are
    // n*dtau^(n-1) and n*(n-1)*dtau^(n-2) at dtau = 0, so only n = 1 has P' = 1 and only n = 2
    // has P'' = 2.
    return {n == 0 ? 1.0 : 0.0, n == 1 ? 1.0 : 0.0, n == 2 ? 2.0 : 0.0};
  }
  const double p1 = en * p / dtau;
  const double p2 = (en - NUMCON.ONE) * p1 / dtau;
  return {p, p1, p2};
}

// The ideal-gas coefficients as the written sums form them: (1 - i)*C(i) and i*(i - 1)*C(i),
// rounded once each as the run-time products are.
constexpr std::array<double, 6> sigma1_coefficients() {
  std::array<double, 6> c{};
  for (int i = 1; i <= 6; ++i) {
    const double di = static_cast<double>(i);
    c[static_cast<std::size_t>(i - 1)] = (1.0 - di) * kC[static_cast<std::size_t>(i - 1)];
  }
  return c;
}
constexpr std::array<double, 6> sigma2_coefficients() {
  std::array<double, 6> c{};
  for (int i = 1; i <= 6; ++i) {
    const double di = static_cast<double>(i);
    c[static_cast<std::size_t>(i - 1)] = di * (di - 1.0) * kC[static_cast<std::size_t>(i - 1)];
  }
  return c;
}
inline constexpr std::array<double, 6> kSigma1 = sigma1_coefficients();
inline constexpr std::array<double, 6> kSigma2 = sigma2_coefficients();

// Beyond this |rho - rho_a| the running power drho^7 and its products leave the range of a double.
constexpr double kLargestDensityDifference = 1e40;

}  // namespace

FreeEnergy free_energy(double t, double v) noexcept {
  const NumconRecord& k = NUMCON;
  namespace xp = exact_power;

  // Reduced variables, with the written domain test: the same states are undefined.
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr FreeEnergy kUndefined{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const double T = t + k.TZERO;
  if (!(std::isfinite(T) && std::isfinite(v) && T > k.ZERO && v > k.ZERO)) {
    return kUndefined;
  }
  const double rho = k.ONE / (k.E3 * v);
  if (!(std::isfinite(rho) && rho > k.ZERO)) {
    return kUndefined;
  }
  if (!(std::fabs(rho - kRhoA[0]) < kLargestDensityDifference)) {
    return free_energy_as_written(t, v);
  }
  const double tau = k.E3 / T;
  const double T2 = xp::square(T);
  const double tau_T = -k.E3 / T2;
  const double tau_TT = -k.TWO * tau_T / T;
  const double lnT = std::log(T);
  const double lnrho = std::log(rho);
  const double e = std::exp(-kE * rho);

  // Ideal-gas part, J/g: tau^(1-i), tau^(-i) and tau^(-i-1) for i = 1..6 are tau^0 .. tau^-7.
  const std::array<double, 8> rtau = xp::reciprocal_powers<8>(tau);
  double sigma0 = k.ZERO;
  double sigma1 = k.ZERO;
  double sigma2 = k.ZERO;
  for (std::size_t i = 1; i <= 6; ++i) {
    const double c = kC[i - 1];
    sigma0 = sigma0 + c * rtau[i - 1];
    sigma1 = sigma1 + kSigma1[i - 1] * rtau[i];
    sigma2 = sigma2 + kSigma2[i - 1] * rtau[i + 1];
  }
  const double c7 = kC[6];
  const double c8 = kC[7];
  const double tau2 = xp::square(tau);
  const double tau_T2 = xp::square(tau_T);
  const double psi0 = sigma0 + (c7 + c8 / tau) * lnT;
  const double psi0_T = c8 * (k.EM3 - lnT * tau_T / tau2) + c7 / T + sigma1 * tau_T;
  const double psi0_TT = c8 / (tau * T2) - c7 / T2 + sigma2 * tau_T2 + sigma1 * tau_TT;

  // Residual function: column 1 (tau_a = 1.553, rho_a = 0.7), then columns 2 to 7, which share
  // tau_a = 2.53 and rho_a = 1.1 and so one dtau, one drho and one set of powers of dtau.
  double drho1 = rho - kRhoA[0];
  if (std::fabs(drho1) < kDelta) {
    drho1 = kDelta;
  }
  double drho = rho - kRhoA[1];
  if (std::fabs(drho) < kDelta) {
    drho = kDelta;
  }
  const double dtau1 = tau - kTauA[0];
  const double dtau = tau - kTauA[1];
  const RunningPowers w1 = running_powers(drho1);
  const RunningPowers w = running_powers(drho);
  const std::array<Column, kColumns> c{
      density_column<0, 8>(rho, drho1, w1, e), density_column<1, 8>(rho, drho, w, e),
      density_column<2, 4>(rho, drho, w, e),   density_column<3, 4>(rho, drho, w, e),
      density_column<4, 4>(rho, drho, w, e),   density_column<5, 4>(rho, drho, w, e),
      density_column<6, 4>(rho, drho, w, e),
  };
  const std::array<double, 6> pdtau = xp::powers<6>(dtau);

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
  if (dtau1 == k.ZERO) {
    at_tau_c = c[0];
  } else {
    const double p = xp::reciprocal_powers<2>(dtau1)[1];
    const Factor f = temperature_factor(-1, dtau1, p);
    s0 = s0 + f.p * c[0].q;
    s1 = s1 + f.p1 * c[0].q;
    s2 = s2 + f.p2 * c[0].q;
    s3 = s3 + f.p * c[0].q1;
    s4 = s4 + f.p * c[0].q2;
    s5 = s5 + f.p1 * c[0].q1;
  }
  for (std::size_t col = 1; col < kColumns; ++col) {
    const Factor f = temperature_factor(static_cast<int>(col) - 1, dtau, pdtau[col - 1]);
    s0 = s0 + f.p * c[col].q;
    s1 = s1 + f.p1 * c[col].q;
    s2 = s2 + f.p2 * c[col].q;
    s3 = s3 + f.p * c[col].q1;
    s4 = s4 + f.p * c[col].q2;
    s5 = s5 + f.p1 * c[col].q1;
  }
  const double d = tau - kTauC;
  const double Q = d * s0 + at_tau_c.q;
  const double Q_tau = d * s1 + s0;
  const double Q_tautau = k.TWO * s1 + d * s2;
  const double Q_rho = d * s3 + at_tau_c.q1;
  const double Q_rhorho = d * s4 + at_tau_c.q2;
  const double Q_rhotau = d * s5 + s3;
  const double Q_T = Q_tau * tau_T;
  const double Q_TT = Q_tautau * tau_T2 + Q_tau * tau_TT;
  const double Q_rhoT = Q_rhotau * tau_T;

  // Free energy and its derivatives in (T, rho), J/g.
  const double rho2 = xp::square(rho);
  const double rho3 = xp::cube(rho);
  const double psi = psi0 + kR * T * (lnrho + rho * Q);
  const double psi_T = psi0_T + kR * (lnrho + rho * Q + T * rho * Q_T);
  const double psi_rho = kR * T * (k.ONE / rho + Q + rho * Q_rho);
  const double psi_TT = psi0_TT + kR * rho * (k.TWO * Q_T + T * Q_TT);
  const double psi_rhoT = kR * (k.ONE / rho + Q + rho * Q_rho) + kR * T * (Q_T + rho * Q_rhoT);
  const double psi_rhorho = kR * T * (-k.ONE / rho2 + k.TWO * Q_rho + rho * Q_rhorho);

  // To (T, v) and SI units, with d(rho)/dv = -1000*rho^2.
  const double Z = k.E3 * psi;
  const double Z1 = k.E3 * psi_T;
  const double Z2 = -k.E6 * rho2 * psi_rho;
  const double Z11 = k.E3 * psi_TT;
  const double Z12 = -k.E6 * rho2 * psi_rhoT;
  const double Z22 = kE9 * rho3 * (k.TWO * psi_rho + rho * psi_rhorho);
  return {Z, Z1, Z2, Z11, Z12, Z22};
}

}  // namespace hwprops

void ZEPFE1(const double& T, const double& V, double& Z, double& Z1, double& Z2, double& Z11,
            double& Z12, double& Z22) {
  const double t = T;
  const double v = V;
  const hwprops::FreeEnergy f = hwprops::free_energy(t, v);
  Z = f.Z;
  Z1 = f.Z1;
  Z2 = f.Z2;
  Z11 = f.Z11;
  Z12 = f.Z12;
  Z22 = f.Z22;
}
