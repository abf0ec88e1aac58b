// The equations of state the library evaluates.
#pragma once

#include <cstdint>

namespace hwprops {

// library: the library's own Helmholtz free energy, the one its programs and legacy routines use
// (the default everywhere). iapws2017: the IAPWS-2017 formulation for heavy water (IAPWS
// R16-17(2018); Herrig, Thol, Harvey and Lemmon, J. Phys. Chem. Ref. Data 47, 043102 (2018)).
// The two differ in their zeros of energy and entropy: compare differences between states.
// iapws95: the IAPWS-95 formulation for ordinary water (IAPWS R6-95(2018)), another substance,
// with its own zeros (u = s = 0 for its saturated liquid at its triple point, 0.01 deg C).
enum class Equation : std::int32_t { library = 0, iapws2017 = 1, iapws95 = 2 };

}  // namespace hwprops
