// The Helmholtz free energy of heavy water: psi(T, rho) = psi0(T) + R*T*(ln rho + rho*Q(rho, tau)),
// evaluated with its first and second derivatives and turned into (T, v) and SI units.
//
// This is the evaluation every solve runs. It returns, bit for bit, what the arrangement as
// written returns (free_energy_as_written.cpp, the reference it is tested against): every output
// is the result of the same operations on the same operands in the same order, with only the work
// that cannot change a bit taken away or done side by side:
//   - every std::pow(x, n) is exact_power's, which returns std::pow's result at a fraction of the
//     cost, and each distinct power is formed once (T^2 and rho^2 enter three times each, the
//     powers of 1/tau two or three times). Where the processor has a fused multiply-add, the
//     evaluation takes the nearest double for each power at once and asks std::pow afterwards
//     about the few near a rounding midpoint; in the rare case that std::pow rounds one of them
//     the other way, the evaluation is done again with std::pow's powers throughout, so the
//     result is always the one built on std::pow's. Elsewhere std::pow is asked on the spot;
//   - the fifteen powers of the temperature alone, once std::pow's (confirmed, or formed by the
//     redo), are kept for the thread's last few temperatures and taken from there at the next
//     evaluation at the same temperature (temperature_powers.h): an isotherm forms them once, and
//     a temperature where std::pow rounds one of them the other way (exactly 300 C) is redone
//     once, not at every call;
//   - the density polynomial skips what adds an exact zero: rows 5 to 8 of columns 3 to 7, whose
//     coefficients are zero (except where such a column shares a vector with column 1 or 2, which
//     take all eight rows), the first derivative of row 1 and the second of rows 1 and 2, whose
//     factors (i - 1) and (i - 2) are zero; adding a zero to a sum that is not a negative zero
//     changes no bit, and none of these sums starts as one;
//   - columns 2 to 7 form the same running power drho^(i-1) from the same drho, so it is formed
//     once for all six;
//   - the seven columns are evaluated two or four at a time, each in its own lane of a vector: a
//     lane of a vector operation is the scalar IEEE operation on that lane's operands, so each
//     column's sums are those of the written loop, only formed beside other columns'; the six
//     sums over the columns are then added column by column in column order, as written.
// The exact products behind the powers use a fused multiply-add where the processor has one
// (decided when the library runs) and Dekker's splitting elsewhere; both give the same bits. The
// columns go four to a vector where the processor fuses (it has the wide vectors too), else two.
// Where the density is so large that the running power of the polynomial overflows (the written
// arrangement then answers NaN through 0 * infinity), or tau is exactly 1.553 or 2.53 (where
// columns are taken by their limits), the written arrangement itself is called.
// One named intermediate per line; no contraction, no fast-math (the build's flags).
#include <hwprops/free_energy.h>
#include "numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "eos/exact_power.h"
#include "eos/free_energy_paths.h"
#include "eos/free_energy_coefficients.h"
#include "eos/temperature_powers.h"

namespace hwprops {
namespace {

using namespace free_energy_constants;

// Several columns side by side, one per lane: two (16 bytes, every x86-64) or four (32 bytes,
// where the evaluation is compiled for processors with a fused multiply-add, which all have them).
// Every function on the wide vectors is inlined into the evaluation compiled for those processors,
// so no call passes one: the note that such calls change the ABI does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Lanes2 __attribute__((vector_size(16)));
typedef double Lanes4 __attribute__((vector_size(32)));

template <class V>
inline constexpr std::size_t kWidth = sizeof(V) / sizeof(double);

template <class V>
[[gnu::always_inline]] inline V splat(double x) noexcept {
  V v;
  for (std::size_t lane = 0; lane < kWidth<V>; ++lane) v[lane] = x;
  return v;
}

// The columns' density functions q(rho) and their first and second rho-derivatives.
template <class V>
struct Columns {
  V q, q1, q2;
};

// The running power of the density polynomial, w = drho^(i-1) for rows i = 1..8, formed as the
// written loop forms it (w = 1, then w = w * drho after every row), each lane from its column's
// drho. Columns 2 to 7 share one drho, so they share these bits too.
template <class V>
using RunningPowers = std::array<V, 8>;

template <class V>
[[gnu::always_inline]] inline RunningPowers<V> running_powers(const V& drho) noexcept {
  RunningPowers<V> w;
  w[0] = splat<V>(kNumbers.ONE);
  for (std::size_t row = 1; row < w.size(); ++row) w[row] = w[row - 1] * drho;
  return w;
}

// Row `row` of the coefficients of columns kCol..., one per lane.
template <class V, std::size_t... kCol>
[[gnu::always_inline]] inline V coefficients(std::size_t row) noexcept {
  return V{kA[row][kCol]...};
}

// The written loop over rows 1 to kRowsUsed of columns kCol... (one per lane), without the terms
// that are exact zeros (see the file comment). Rows 5 to 8 of columns 3 to 7 have zero
// coefficients: with a finite running power each adds a zero, whether taken (kRowsUsed = 8, when
// such a column shares lanes with column 1 or 2) or skipped (kRowsUsed = 4).
template <class V, std::size_t kRowsUsed, std::size_t... kCol>
[[gnu::always_inline]] inline Columns<V> density_columns(const V& rho, const V& drho,
                                                         const RunningPowers<V>& w,
                                                         const V& e) noexcept {
  static_assert(sizeof...(kCol) == kWidth<V>);
  const Numbers& k = kNumbers;
  V q = splat<V>(k.ZERO);
  V q1 = splat<V>(k.ZERO);
  V q2 = splat<V>(k.ZERO);
  [&]<std::size_t... kRow>(std::index_sequence<kRow...>) {
    (
        [&] {
          constexpr double i = static_cast<double>(kRow + 1);
          const V a = coefficients<V, kCol...>(kRow) * w[kRow];
          q = q + a;
          if constexpr (kRow >= 1) {
            const V a1 = splat<V>(i - k.ONE) * a / drho;
            q1 = q1 + a1;
            if constexpr (kRow >= 2) {
              const V a2 = splat<V>(i - k.TWO) * a1 / drho;
              q2 = q2 + a2;
            }
          }
        }(),
        ...);
  }(std::make_index_sequence<kRowsUsed>{});
  const V a9 = coefficients<V, kCol...>(8);
  const V a10 = coefficients<V, kCol...>(9);
  const V b = a9 + a10 * rho;
  q = q + e * b;
  q1 = q1 + e * (a10 - splat<V>(kE) * b);
  q2 = q2 + e * splat<V>(kE) * (splat<V>(kE) * b - splat<V>(k.TWO) * a10);
  return {q, q1, q2};
}

static_assert(kA[4][2] == 0 && kA[5][3] == 0 && kA[6][4] == 0 && kA[7][5] == 0 && kA[7][6] == 0 &&
                  kA[4][6] == 0,
              "rows 5 to 8 of columns 3 to 7 are zero");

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

// The evaluation on std::pow's powers, for the rare state where the nearest double was not it.
// `keep`, if given, receives the temperature's powers.
[[gnu::noinline]] FreeEnergy settled_evaluation(double T, double rho, double tau,
                                                temperature_powers::Record::Slot* keep =
                                                    nullptr) noexcept {
  exact_power::Settled<> source;
  const temperature_powers::Powers tp = formed_powers(T, tau, source);
  if (keep) *keep = {T, tp};
  return evaluate(T, rho, tau, tp, source);
}

// Each thread's temperature powers for the temperatures it was asked about again and again (see
// temperature_powers.h); constant-initialised, so reaching it needs no guard.
thread_local temperature_powers::Record thread_temperatures;

// Exact products by one fused multiply-add where the processor has it. On x86-64 that is decided
// when the library runs (the build targets every x86-64, most of which have one), and the
// evaluation that uses them is compiled for such processors; where the compiler knows a fast
// fused multiply-add is always there, it is used throughout.
#if !defined(FP_FAST_FMA) && defined(__x86_64__) && defined(__GNUC__)
#define HWPROPS_FUSED_AT_RUN_TIME 1
#define HWPROPS_FUSED_TARGET [[gnu::target("fma")]]
bool processor_fuses() noexcept {
  // Detection first: the answer is kept for the process, and a first evaluation may come from a
  // static constructor that runs before the run-time library has looked at the processor.
  static const bool fuses = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
  }();
  return fuses;
}
#else
#define HWPROPS_FUSED_TARGET
#if defined(FP_FAST_FMA)
constexpr bool kAlwaysFused = true;
#else
constexpr bool kAlwaysFused = false;
#endif
#endif

// The evaluation on the temperature's kept powers, or on the nearest doubles from fused exact
// products; `confirmed` tells whether the nearest doubles were std::pow's, and the temperature's
// powers are then kept in `slot`. Two copies of the evaluation, so that neither takes its
// temperature powers through memory when they were just formed in registers.
HWPROPS_FUSED_TARGET FreeEnergy fused_evaluation(double T, double rho, double tau,
                                                 temperature_powers::Record::Slot& slot,
                                                 bool& confirmed) noexcept {
  exact_power::Speculative<true> source;
  if (slot.T == T) {
    const FreeEnergy f = evaluate(T, rho, tau, slot.powers, source);
    confirmed = !source.any_noted() || source.confirmed();
    return f;
  }
  const temperature_powers::Powers tp = formed_powers(T, tau, source);
  const FreeEnergy f = evaluate(T, rho, tau, tp, source);
  confirmed = !source.any_noted() || source.confirmed();
  if (confirmed) slot = {T, tp};
  return f;
}

// The whole evaluation with the powers formed one given way.
FreeEnergy evaluate_by(free_energy_paths::Path path, double t, double v) noexcept {
  // Reduced variables, with the written domain test: the same states are undefined.
  const std::optional<ReducedState> state = reduced_state(t, v);
  if (!state) return kUndefined;
  const double T = state->T;
  const double rho = state->rho;
  const double tau = state->tau;
  if (!(std::fabs(rho - kRhoA[0]) < kLargestDensityDifference) || tau == kTauA[0] ||
      tau == kTauA[1]) {
    return free_energy_as_written(t, v);
  }
  // Without a fused multiply-add the nearest doubles cost more to check afterwards than std::pow
  // costs on the spot (Dekker's products are dearer, and there are no wide vectors): there, and
  // where the arithmetic is not plain double, the powers are std::pow's from the start.
  if (path == free_energy_paths::Path::kSettled || !exact_power::kPlainDouble) {
    return settled_evaluation(T, rho, tau);
  }
  temperature_powers::Record::Slot& slot = thread_temperatures.slot(T);
  bool confirmed = false;
  const FreeEnergy f = fused_evaluation(T, rho, tau, slot, confirmed);
  return confirmed ? f : settled_evaluation(T, rho, tau, &slot);
}

}  // namespace

bool free_energy_paths::fused_available() noexcept {
#ifdef HWPROPS_FUSED_AT_RUN_TIME
  return processor_fuses();
#else
  return kAlwaysFused;
#endif
}

void free_energy_paths::forget_temperatures() noexcept { thread_temperatures.forget(); }

FreeEnergy free_energy_paths::free_energy_by(Path path, double t, double v) noexcept {
  return evaluate_by(fused_available() ? path : Path::kSettled, t, v);
}

FreeEnergy free_energy(double t, double v) noexcept {
  return evaluate_by(free_energy_paths::fused_available() ? free_energy_paths::Path::kFused
                                                           : free_energy_paths::Path::kSettled,
                     t, v);
}

}  // namespace hwprops
