// The isotherm of the free energy walked in density rho (g/cm3), the variable in which the free
// energy is written; volumes go in and out in m3/kg. The pieces the phase-equilibrium routines
// share: the density helpers, the spinodal scans and the bracketed roots of p(v) = P on a branch.
// Every iteration is bracketed, so that the artefact branches inside the two-phase dome and
// beyond the spurious maximum are never entered.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <limits>

#include "numbers.h"

namespace hwprops::detail {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline double volume_of(double rho) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * rho);
}
inline double density_of(double v) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * v);
}

inline FreeEnergy at_density(double t, double rho) noexcept {
  return free_energy(t, volume_of(rho));
}

// Mechanical stability, dP/dv < 0 at constant T, that is Z22 > 0.
inline bool stable_at(double t, double rho) noexcept {
  return at_density(t, rho).Z22 > kNumbers.ZERO;
}

// Steps of the scans. The two-phase dome is 0.09 g/cm3 wide 0.75 K below the critical
// temperature and narrows as the square root of the distance to it; where it is narrower than
// the linear step (closer than about 0.002 K) it contains the critical density, which closes both
// scans.
inline constexpr double kScanStep = 0.0025;  // g/cm3, the linear step near the dome
inline constexpr double kScanRatio = 1.05;   // the geometric step of the vapour scan at low density
inline constexpr double kVapourScanStart =
    1e-6;  // g/cm3: on the vapour branch at every temperature

// The critical point of the free energy, computed (once, by equation_critical_point).
CriticalPoint compute_critical_point() noexcept;

// The last stable density below the liquid anchor (scanning downwards) and above 1e-6 g/cm3
// (scanning upwards); NaN when no sign change of Z22 is found before rho_floor / rho_ceiling.
double liquid_spinodal_density(double t, double rho_floor) noexcept;
double vapour_spinodal_density(double t, double rho_ceiling) noexcept;

// The root of p = P in x = ln rho inside [x_lo, x_hi], from x; and the ends of such brackets on
// the vapour (low density) and compressed-liquid (high density) sides.
double branch_root(double t, double P, double x_lo, double x_hi, double x) noexcept;
double low_density_bracket(double t, double P) noexcept;
double high_density_bracket(double t, double P, double rho_start) noexcept;

// Saturated states with only the status and the given t, p filled; every other field NaN.
SaturatedStates undefined_states(SaturationStatus status, double t, double p) noexcept;

}  // namespace hwprops::detail
