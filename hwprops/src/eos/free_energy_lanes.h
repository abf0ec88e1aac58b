// The free energy's columns side by side, one per lane of a vector: the vector types, the running
// power of the density polynomial and the columns' density functions. Included by
// free_energy.cpp only, where every function here is inlined into the evaluation (see its file
// comment for why the lanes give the written loop's bits).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include <hwprops/free_energy.h>

#include "eos/exact_power.h"
#include "eos/free_energy_coefficients.h"
#include "eos/temperature_powers.h"
#include "numbers.h"

namespace hwprops::free_energy_detail {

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

}  // namespace hwprops::free_energy_detail
