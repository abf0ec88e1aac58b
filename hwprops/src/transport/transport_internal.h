// What the transport sources share beyond transport.h: the constants of the two critical
// enhancements (IAPWS R17-20 and R18-21 use the same ones) and the evaluations with the
// correlation length or the free energy already in hand.
#pragma once

#include <hwprops/free_energy.h>

#include "transport.h"

namespace hwprops::transport_formulas {

inline constexpr double kXi0 = 0.13;     // nm, amplitude of the correlation length
inline constexpr double kGamma0 = 0.06;  // amplitude of the susceptibility
inline constexpr double kNu = 0.630;     // critical exponents
inline constexpr double kGamma = 1.239;

// The full viscosity (Pa s) for a correlation length xi (nm) already known.
double viscosity_at(double T, double rho, double xi) noexcept;
// The conductivity enhancement (W/(m K)) for a known xi and the full viscosity mu (Pa s).
double conductivity_critical_at(double T, double rho, double xi, const CriticalInputs& c,
                                double mu) noexcept;

// critical_inputs with the free energy at (t, v) already evaluated: one more evaluation, at the
// reference temperature.
CriticalInputs critical_inputs_from(double t, double v, const FreeEnergy& z,
                                    FreeEnergyFunction free_energy) noexcept;
// transport_with, marked with the given basis.
Transport transport_from(double t, double v, FreeEnergyFunction free_energy, Basis basis) noexcept;

}  // namespace hwprops::transport_formulas
