// The state properties the calculator lists after a solve.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/relations.h>

#include <cstdint>

namespace hwcalc {

// The state the calculator lists after a solve of selection K (1 to 7) with given values X1, X2,
// solved t, v and free energy z: T = t, V = v, S = -Z1, P = -Z2 always; U and H by the
// selection, in the calculator's own arrangement.
hwprops::StateProperties calculator_state(std::int32_t K, double X1, double X2, double t, double v,
                                          const hwprops::FreeEnergy& z) noexcept;

}  // namespace hwcalc
