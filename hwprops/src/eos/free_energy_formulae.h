// The formulae of the free energy's fast evaluation: the columns' temperature factors, the six
// column sums, the residual and ideal-gas parts and the evaluation proper, on the powers a source
// of exact powers gives. Included by free_energy.cpp only (see its file comment).
#pragma once

#include "eos/free_energy_lanes.h"

namespace hwprops::free_energy_detail {

// The columns' temperature factors P = dtau^n (n = j - 2), handed in as p = std::pow(dtau, n),
// and their derivatives P' = n*P/dtau and P'' = (n - 1)*P'/dtau, for dtau other than zero.
template <class V>
struct Factors {
  V p, p1, p2;
};

template <class V>
[[gnu::always_inline]] inline Factors<V> temperature_factors(const V& n, const V& dtau,
                                                             const V& p) noexcept {
  const V p1 = n * p / dtau;
  const V p2 = (n - splat<V>(kNumbers.ONE)) * p1 / dtau;
  return {p, p1, p2};
}

// What the residual function needs of the state: its reduced density and reciprocal temperature
// differences and the powers of the temperature differences.
struct ResidualInput {
  double rho, e, drho1, drho, dtau1, dtau;
  double rdtau1;                // dtau1^-1
  std::array<double, 6> pdtau;  // dtau^0 .. dtau^5
};

// The six sums S0..S5 over the columns j = 1..7 of P*q, P'*q, P''*q, P*q', P*q'' and P'*q', in
// column order, from the groups of columns `c` and `f` (lanes in column order; `used` lanes of
// each count, the others repeat a column to fill the vector).
template <class V, std::size_t kGroups>
[[gnu::always_inline]] inline std::array<double, 6> column_sums(
    const std::array<Columns<V>, kGroups>& c, const std::array<Factors<V>, kGroups>& f,
    const std::array<std::size_t, kGroups>& used) noexcept {
  std::array<double, 6> s{};
  for (std::size_t g = 0; g < kGroups; ++g) {
    const std::array<V, 6> t{f[g].p * c[g].q,  f[g].p1 * c[g].q, f[g].p2 * c[g].q,
                             f[g].p * c[g].q1, f[g].p * c[g].q2, f[g].p1 * c[g].q1};
    for (std::size_t lane = 0; lane < used[g]; ++lane) {
      for (std::size_t m = 0; m < s.size(); ++m) s[m] = s[m] + t[m][lane];
    }
  }
  return s;
}

// Columns two at a time: (1, 2), (3, 4), (5, 6), (7, 7). Out of line: so the compiler keeps its
// registers for them.
[[gnu::noinline]] std::array<double, 6> residual_sums_by_two(const ResidualInput& r) noexcept {
  using V = Lanes2;
  const V rho = splat<V>(r.rho);
  const V e = splat<V>(r.e);
  const V drho = splat<V>(r.drho);
  const RunningPowers<V> w12 = running_powers(V{r.drho1, r.drho});
  RunningPowers<V> w;
  for (std::size_t row = 0; row < w.size(); ++row) w[row] = splat<V>(w12[row][1]);
  const std::array<Columns<V>, 4> c{
      density_columns<V, 8, 0, 1>(rho, V{r.drho1, r.drho}, w12, e),
      density_columns<V, 4, 2, 3>(rho, drho, w, e),
      density_columns<V, 4, 4, 5>(rho, drho, w, e),
      density_columns<V, 4, 6, 6>(rho, drho, w, e),
  };
  const V dtau = splat<V>(r.dtau);
  const std::array<double, 6>& p = r.pdtau;
  const std::array<Factors<V>, 4> f{
      temperature_factors(V{-1.0, 0.0}, V{r.dtau1, r.dtau}, V{r.rdtau1, p[0]}),
      temperature_factors(V{1.0, 2.0}, dtau, V{p[1], p[2]}),
      temperature_factors(V{3.0, 4.0}, dtau, V{p[3], p[4]}),
      temperature_factors(V{5.0, 5.0}, dtau, V{p[5], p[5]}),
  };
  return column_sums<V, 4>(c, f, {2, 2, 2, 1});
}

// Columns four at a time: (1, 2, 3, 4), (5, 6, 7, 7); inlined where the processor has the wide
// vectors.
[[gnu::always_inline]] inline std::array<double, 6> residual_sums_by_four(
    const ResidualInput& r) noexcept {
  using V = Lanes4;
  const V rho = splat<V>(r.rho);
  const V e = splat<V>(r.e);
  const V drho = splat<V>(r.drho);
  const V drho1234{r.drho1, r.drho, r.drho, r.drho};
  const RunningPowers<V> w1234 = running_powers(drho1234);
  RunningPowers<V> w;
  for (std::size_t row = 0; row < w.size(); ++row) w[row] = splat<V>(w1234[row][1]);
  const std::array<Columns<V>, 2> c{
      density_columns<V, 8, 0, 1, 2, 3>(rho, drho1234, w1234, e),
      density_columns<V, 4, 4, 5, 6, 6>(rho, drho, w, e),
  };
  const std::array<double, 6>& p = r.pdtau;
  const std::array<Factors<V>, 2> f{
      temperature_factors(V{-1.0, 0.0, 1.0, 2.0}, V{r.dtau1, r.dtau, r.dtau, r.dtau},
                          V{r.rdtau1, p[0], p[1], p[2]}),
      temperature_factors(V{3.0, 4.0, 5.0, 5.0}, splat<V>(r.dtau), V{p[3], p[4], p[5], p[5]}),
  };
  // The terms of a group of four columns, turned so that each vector holds one column's terms
  // (four of the six sums in one vector, the other two in a second): then adding the columns'
  // vectors in column order forms every sum as the written loop does, lane by lane.
  V s0123 = splat<V>(kNumbers.ZERO);
  V s45 = splat<V>(kNumbers.ZERO);
  for (std::size_t g = 0; g < c.size(); ++g) {
    const V t0 = f[g].p * c[g].q;
    const V t1 = f[g].p1 * c[g].q;
    const V t2 = f[g].p2 * c[g].q;
    const V t3 = f[g].p * c[g].q1;
    const V t4 = f[g].p * c[g].q2;
    const V t5 = f[g].p1 * c[g].q1;
    const V u01 = __builtin_shufflevector(t0, t1, 0, 4, 2, 6);  // t0[0] t1[0] t0[2] t1[2]
    const V v01 = __builtin_shufflevector(t0, t1, 1, 5, 3, 7);  // t0[1] t1[1] t0[3] t1[3]
    const V u23 = __builtin_shufflevector(t2, t3, 0, 4, 2, 6);
    const V v23 = __builtin_shufflevector(t2, t3, 1, 5, 3, 7);
    const V u45 = __builtin_shufflevector(t4, t5, 0, 4, 2, 6);
    const V v45 = __builtin_shufflevector(t4, t5, 1, 5, 3, 7);
    const std::array<V, 4> column{
        __builtin_shufflevector(u01, u23, 0, 1, 4, 5),
        __builtin_shufflevector(v01, v23, 0, 1, 4, 5),
        __builtin_shufflevector(u01, u23, 2, 3, 6, 7),
        __builtin_shufflevector(v01, v23, 2, 3, 6, 7),
    };
    const std::array<V, 4> column45{
        __builtin_shufflevector(u45, u45, 0, 1, 0, 1),
        __builtin_shufflevector(v45, v45, 0, 1, 0, 1),
        __builtin_shufflevector(u45, u45, 2, 3, 2, 3),
        __builtin_shufflevector(v45, v45, 2, 3, 2, 3),
    };
    const std::size_t used = g == 0 ? 4 : 3;  // the second group holds column 7 twice
    for (std::size_t j = 0; j < used; ++j) {
      s0123 = s0123 + column[j];
      s45 = s45 + column45[j];
    }
  }
  return {s0123[0], s0123[1], s0123[2], s0123[3], s45[0], s45[1]};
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


// The differences of tau from the columns' reference values.
struct TauDifferences {
  double dtau1, dtau;
};
inline TauDifferences tau_differences(double tau) noexcept {
  return {tau - kTauA[0], tau - kTauA[1]};
}

// The temperature powers from `source`.
template <class Source>
[[gnu::always_inline]] inline temperature_powers::Powers formed_powers(double T, double tau,
                                                                       Source& source) noexcept {
  const TauDifferences d = tau_differences(tau);
  return temperature_powers::formed(source, T, tau, d.dtau, d.dtau1, kNumbers.E3, kNumbers.EM3);
}

// The evaluation proper, for a state inside the domain with tau other than 1.553 and 2.53, its
// temperature powers `tp` (std::pow's, or the nearest doubles that `source` noted where they were
// uncertain) and its density powers from `source`.
template <class Source>
[[gnu::always_inline]] inline FreeEnergy evaluate(double T, double rho, double tau,
                                                  const temperature_powers::Powers& tp,
                                                  Source& source) noexcept {
  const Numbers& k = kNumbers;
  namespace xp = exact_power;

  const auto [dtau1, dtau] = tau_differences(tau);
  // The library calls first, while little is live across them.
  const double lnT = std::log(T);
  const double lnrho = std::log(rho);
  const double e = std::exp(-kE * rho);
  const double T2 = tp.T2;
  const double tau_T = -k.E3 / T2;
  const double tau_TT = -k.TWO * tau_T / T;

  const std::array<double, 8>& rtau = tp.rtau;
  const std::array<double, 6>& pdtau = tp.pdtau;
  const double tau2 = tp.tau2;
  const double tau_T2 = tp.tau_T2;
  const double rho2 = xp::square(source, rho);
  const double rho3 = xp::cube(source, rho);

  // Ideal-gas part, J/g: tau^(1-i), tau^(-i) and tau^(-i-1) for i = 1..6 are tau^0 .. tau^-7.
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
  const ResidualInput input{rho, e, drho1, drho, dtau1, dtau, tp.rdtau1, pdtau};
  std::array<double, 6> s;
  if constexpr (Source::kFusedProducts) {
    s = residual_sums_by_four(input);
  } else {
    s = residual_sums_by_two(input);
  }
  const auto [s0, s1, s2, s3, s4, s5] = s;
  const double d = tau - kTauC;
  // The written Q, Q_rho and Q_rhorho add the tau = 1.553 limit, a zero at every other tau: kept,
  // because adding a zero turns a negative zero into a positive one.
  const double Q = d * s0 + k.ZERO;
  const double Q_tau = d * s1 + s0;
  const double Q_tautau = k.TWO * s1 + d * s2;
  const double Q_rho = d * s3 + k.ZERO;
  const double Q_rhorho = d * s4 + k.ZERO;
  const double Q_rhotau = d * s5 + s3;
  const double Q_T = Q_tau * tau_T;
  const double Q_TT = Q_tautau * tau_T2 + Q_tau * tau_TT;
  const double Q_rhoT = Q_rhotau * tau_T;

  // Free energy and its derivatives in (T, rho), J/g.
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

}  // namespace hwprops::free_energy_detail
