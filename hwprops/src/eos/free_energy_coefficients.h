// The constants and the domain of the Helmholtz free energy, shared by its two evaluations: the
// arrangement as written (free_energy_as_written.cpp) and the fast one (free_energy.cpp). One copy
// of every digit and of the domain test, so the two cannot drift apart.
#pragma once

#include <hwprops/free_energy.h>
#include "common/constants.h"
#include "numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace hwprops::free_energy_constants {

// Gas constant of the fluid, J/(g K).
inline constexpr double kR = 0.41515;
// Reciprocal temperature of the factor (tau - tau_c) in front of the residual sum, 1/(1000 K).
inline constexpr double kTauC = 1.553;
// Decay constant of the exponential density terms, cm3/g.
inline constexpr double kE = 4.3;
// Smallest density difference used as a divisor of the running power.
inline constexpr double kDelta = 1e-20;
// Conversion of (g/cm3)^3 * J/g to the SI volume derivative; not one of the shared constants.
inline constexpr double kE9 = 1.0e9;

// Ideal-gas coefficients C(1)..C(8), stored at index i - 1.
inline constexpr std::array<double, 8> kC{
    1866.73, 4661.9, 64.605, -284.8833, 100.1333, -13.135, 0.32684, -1211.253,
};

inline constexpr std::size_t kRows = 10;
inline constexpr std::size_t kColumns = 7;

// Residual coefficients A(i, j), rows i = 1..10, columns j = 1..7, stored as kA[i - 1][j - 1].
// Rows 1 to 8 are the density polynomial, rows 9 and 10 the exponential terms.
inline constexpr std::array<std::array<double, kColumns>, kRows> kA{{
    {73.13848592, 24.74108348, 11.64775625, 2.66566642, -6.73408249, -5.24802962, -1.17583447},
    {-285.20415917, -105.57317181, -42.51820251, -9.19657655, 24.03602093, 18.52690633,
     4.13816432},
    {535.71659288, 200.87302906, 72.45541064, 15.1309692, -41.0807983, -31.42397369, -6.55842224},
    {-649.81000614, -235.1877644, -82.55391089, -7.24860975, 45.39111005, 26.43208802,
     4.75774631},
    {574.6328068, 224.56976938, 0, 0, 0, 0, 0},
    {-387.92157774, -40.09924297, 0, 0, 0, 0, 0},
    {206.34569512, 128.77154771, 0, 0, 0, 0, 0},
    {-79.89428513, -28.40907978, 0, 0, 0, 0, 0},
    {-996.36169097, -1389.08003142, -267.8548252, -46.8390432, 139.21659329, 96.31411481,
     19.39184297},
    {-766.27290006, -1672.09705556, -998.6498271, -227.34793319, 566.02305152, 453.20280933,
     103.56819758},
}};

// Reference reciprocal temperature and density of each column j, stored at index j - 1.
inline constexpr std::array<double, kColumns> kTauA{1.553, 2.53, 2.53, 2.53, 2.53, 2.53, 2.53};
inline constexpr std::array<double, kColumns> kRhoA{0.7, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1};

static_assert(kTauA[0] == kTauC, "the j = 1 factor is the one that cancels against (tau - tau_c)");

// The reduced variables of a state: T in K, rho in g/cm3 and tau = 1000/T.
struct ReducedState {
  double T, rho, tau;
};

// Outside T > 0 K and 0 < v < infinity (and where the density overflows or underflows) the
// logarithms are undefined: there is no reduced state, and every output is a quiet NaN, so such a
// state cannot pass for a valid one; no division by zero is made on the way. The finiteness tests
// come first, so that no NaN reaches an ordered comparison.
inline std::optional<ReducedState> reduced_state(double t, double v) noexcept {
  const Numbers& k = kNumbers;
  const double T = t + k.TZERO;
  if (!(std::isfinite(T) && std::isfinite(v) && T > k.ZERO && v > k.ZERO)) {
    return std::nullopt;
  }
  const double rho = k.ONE / (k.E3 * v);
  if (!(std::isfinite(rho) && rho > k.ZERO)) {
    return std::nullopt;
  }
  return ReducedState{T, rho, k.E3 / T};
}

inline constexpr FreeEnergy kUndefined{
    kNaN, kNaN,
    kNaN, kNaN,
    kNaN, kNaN,
};

}  // namespace hwprops::free_energy_constants
