// The Helmholtz free energy of heavy water and its five partial derivatives in (T, v).
#pragma once

#include <hwprops/export.h>

namespace hwprops {

// In the order of the argument lists: Z (J/kg), Z1 = dZ/dT (J/(kg K)), Z2 = dZ/dv (Pa),
// Z11 (J/(kg K2)), Z12 (Pa/K), Z22 (Pa kg/m3). Pressure is -Z2, entropy -Z1.
struct FreeEnergy {
  double Z, Z1, Z2, Z11, Z12, Z22;
};

// t in degrees Celsius, v in m3/kg. Pure: the same (t, v) always gives the same six values.
// Defined for T = t + 273.15 > 0 K and v > 0; elsewhere (and for non-finite inputs) all six are
// quiet NaN. At tau = 1000/T exactly 1.553 or 2.53 the temperature factors take their limits.
//   free_energy(25, 0.0009) -> Z = -3314.864061, Z1 = -309.9487007, Z2 = -13050360.07,
//                              Z11 = -14.00571311, Z12 = -465693.91, Z22 = 2.462175239e12
//
// This is the evaluation ZEPFE1 and the solvers use, and it returns the very bits of
// free_energy_as_written: the same operations in the same order, with the work that cannot change
// a bit taken out (each integer power formed once and without a std::pow call where the rounding
// allows, the terms that add exact zeros skipped). About three times faster.
HWPROPS_API FreeEnergy free_energy(double t, double v) noexcept;

// The same function in the arrangement as written, operation by operation: every integer power a
// std::pow call, the density polynomials by a running power with a division per derivative, the
// j = 1 column through 1/(tau - tau_c). The reference that free_energy is tested against, bit for
// bit, and that the independent model reproduces bit for bit.
//   free_energy_as_written(25, 0.0009) -> the values above
HWPROPS_API FreeEnergy free_energy_as_written(double t, double v) noexcept;

}  // namespace hwprops
