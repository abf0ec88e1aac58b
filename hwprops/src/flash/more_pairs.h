// The pairs of the library interface: what each one gives, and the Newton core's row for it. The
// seven of the programs take the pair solvers' own rows; the new pairs have rows of their own,
// written as the seven are (residuals of the given values, their Jacobian in t and v).
#pragma once

#include <hwprops/api.h>
#include <hwprops/pair_core.h>

#include <array>

namespace hwprops::flash {

// The quantities a pair may give.
enum class Q { pressure, temperature, volume, energy, enthalpy, entropy, quality };

struct PairSpec {
  Pair pair;
  const char* name;     // as in the Pair enum
  Q q1, q2;             // the quantities of x1 and x2
  const PairRow* row;   // the Newton core's row; nullptr for the quality pairs (no iteration)
};

// The spec of a pair, nullptr for a value outside the enum.
const PairSpec* pair_spec(Pair pair) noexcept;

// Rows of temperature_enthalpy, temperature_entropy, temperature_energy, volume_entropy and
// enthalpy_entropy, in that order.
extern const std::array<PairRow, 5> kMorePairRows;

}  // namespace hwprops::flash
