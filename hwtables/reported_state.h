// The state properties the table program reports after a solve.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/relations.h>

#include <cstdint>

namespace hwtables {

// The state the table program reports after a solve of pair K with given values X1, X2 (in the
// order of the pair's name), solved t, v and free energy z: the given values where the pair gives
// them, the free energy's otherwise, each in the program's own arrangement. The K = 7 row serves
// every K outside 1 to 6, as the program sends those sets to the energy-volume routine.
hwprops::StateProperties tables_state(std::int32_t K, double X1, double X2, double t, double v,
                                      const hwprops::FreeEnergy& z) noexcept;

}  // namespace hwtables
