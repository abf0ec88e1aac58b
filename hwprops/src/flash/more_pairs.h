// The pairs of the library interface: what each one gives, and the Newton core's row for it. The
// seven of the programs are the rows of the pair table (solver/pairs.h); the new pairs have rows
// of the same kind, written as the seven are (residuals of the given values, their Jacobian in t
// and v), but no program selector. The flash reads this table of all fourteen.
#pragma once

#include <hwprops/api.h>
#include "solver/pair_core.h"
#include "solver/pairs.h"

#include <array>

namespace hwprops::flash {

// The quantities a pair may give.
enum class Q { pressure, temperature, volume, energy, enthalpy, entropy, quality };

struct PairInfo {
  Pair pair;
  const char* name;     // as in the Pair enum
  Q q1, q2;             // the quantities of x1 and x2
  const PairDescriptor* row;   // the Newton core's row; nullptr for the quality pairs (no iteration)
};

// What a pair gives, nullptr for a value outside the enum.
const PairInfo* pair_info(Pair pair) noexcept;

// Whether the given values can be a state's at all, on either equation: finite, a volume above 0,
// a temperature above 0 K.
bool valid_given_values(const PairInfo& info, double x1, double x2) noexcept;

// Rows of temperature_enthalpy, temperature_entropy, temperature_energy, volume_entropy and
// enthalpy_entropy, in that order.
extern const std::array<PairDescriptor, 5> kMorePairRows;

}  // namespace hwprops::flash
