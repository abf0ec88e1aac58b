// The table of the seven pairs of given values: everything that tells one pair from another, in
// one place. The pair routines, the checked solve, the API and the C interface all read it.
#pragma once

#include <hwprops/api.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/constants.h"
#include "solver/solver_record.h"

namespace hwprops {

struct NewtonVariables;

// The quantities a pair can give.
enum class Given { pressure, temperature, volume, energy, enthalpy, entropy };

struct PairDescriptor {
  const char* name;    // the pair routine's name, printed as the calculator's listing heading
  std::int32_t ipair;  // the code the pair stores in IPAIR
  // The pair fixes the volume at the given VI2: then the starting-estimate step never runs and
  // the given volume is the starting volume, whatever the temperature estimate.
  bool fixes_volume;
  // Before the start call: TNEW, VNEW, TOL1, TOL2, PGIVEN (pairs with pressure), the preset
  // output (fixed-variable pairs) and the constant entries of the equation system. The solve
  // then stores ipair in IPAIR.
  void (*set_up)(SolverRecord& s, NewtonVariables& n);
  // Before every step call: the residuals and Jacobian entries that depend on the state, from
  // n.z at (TOLD, VOLD), with TK = TOLD + TZERO (K) and V = VOLD (m3/kg).
  void (*step_entries)(SolverRecord& s, const NewtonVariables& n, double TK, double V);
  Pair pair;             // the API's name of the pair; its number is the programs' selector
  const char* api_name;  // that name as text, for messages
  Given first, second;   // the given values VI1 and VI2, in the order of the name
};

// Rows in selector order (1 to 7): pressure-energy, pressure-entropy, enthalpy-pressure,
// pressure-temperature, pressure-volume, enthalpy-volume, energy-volume.
extern const std::array<PairDescriptor, 7> kPairs;

// The row of an API pair; nullptr for a number that names no pair.
inline const PairDescriptor* find_pair(Pair pair) noexcept {
  const auto k = static_cast<std::int32_t>(pair);
  if (k < 1 || k > static_cast<std::int32_t>(kPairs.size())) return nullptr;
  return &kPairs[static_cast<std::size_t>(k - 1)];
}

inline bool has_pressure(const PairDescriptor& d) noexcept {
  return d.first == Given::pressure || d.second == Given::pressure;
}

// The given pressure of a pair with one; NaN for the pairs without.
inline double given_pressure(const PairDescriptor& d, double VI1, double VI2) noexcept {
  if (d.first == Given::pressure) return VI1;
  if (d.second == Given::pressure) return VI2;
  return kNaN;
}

// The given value that is not the pressure (pairs with a pressure) or not the volume (the pairs
// that fix the volume): the one that places the state between the saturated liquid and vapour.
inline Given placing_quantity(const PairDescriptor& d) noexcept {
  if (d.first == Given::pressure || d.first == Given::volume) return d.second;
  return d.first;
}
inline double placing_value(const PairDescriptor& d, double VI1, double VI2) noexcept {
  if (d.first == Given::pressure || d.first == Given::volume) return VI2;
  return VI1;
}

}  // namespace hwprops
