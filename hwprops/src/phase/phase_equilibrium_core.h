// Internals of the phase equilibrium shared by the exact routines and the fitted curve: the ends
// of the physical branches of an isotherm and the roots of p = P on them, in density (g/cm3).
#pragma once

#include <hwprops/phase_equilibrium.h>

namespace hwprops::detail {

// Densities of the liquid and vapour spinodals of the isotherm t < critical t, each the last
// stable density of its branch. ok is false when either is not found (t at or above critical,
// t undefined, or the dome narrower than the resolution of Z22).
struct IsothermEnds {
  bool ok;
  double rho_liquid, rho_vapour;
};
IsothermEnds isotherm_ends(double t, const CriticalPoint& cp) noexcept;

// Density of the state at pressure P on the branch ending at the given spinodal; NaN when the
// branch has no state at P. rho_guess (or NaN) starts the Newton iteration.
double liquid_root(double t, double P, double rho_spinodal, double rho_guess) noexcept;
double vapour_root(double t, double P, double rho_spinodal, double rho_guess) noexcept;
// Density at pressure P on the supercritical branch (t at or above critical); NaN if none.
double supercritical_root(double t, double P) noexcept;

// Saturated states at t with the spinodals found on the way.
struct Equilibrium {
  SaturatedStates states;
  IsothermEnds ends;
};
Equilibrium equilibrium(double t, const CriticalPoint& cp) noexcept;

}  // namespace hwprops::detail
