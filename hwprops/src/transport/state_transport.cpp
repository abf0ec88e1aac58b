// Transport properties of a state of an equation of state given by its free energy.
#include <hwprops/relations.h>

#include "common/constants.h"
#include "transport.h"
#include "transport_internal.h"

namespace hwprops::transport_formulas {
namespace {


// (d rho/d p)_T = (d rho/d v) / (d p/d v)_T = (-1/v^2) / (-Z22).
double drho_dp(double v, const FreeEnergy& z) noexcept {
  return 1.0 / (v * v * z.Z22);
}

}  // namespace

CriticalInputs critical_inputs(double t, double v, FreeEnergyFunction free_energy) noexcept {
  const FreeEnergy z = free_energy(t, v);
  return critical_inputs_from(t, v, z, free_energy);
}

CriticalInputs critical_inputs_from(double t, double v, const FreeEnergy& z,
                                    FreeEnergyFunction free_energy) noexcept {
  const FreeEnergy zr = free_energy(kTReference - kKelvinOffset, v);
  const Derivatives d = relations(t, v, z).derivatives;
  return {drho_dp(v, z), drho_dp(v, zr), d.CP, d.CV};
}

Transport transport_from(double t, double v, FreeEnergyFunction free_energy, Basis basis) noexcept {
  const FreeEnergy z = free_energy(t, v);
  const CriticalInputs c = critical_inputs_from(t, v, z, free_energy);
  const double T = t + kKelvinOffset;
  const double p = -z.Z2;
  const ViscosityConductivity mk = viscosity_and_conductivity(T, 1.0 / v, c);
  Transport r{};
  r.viscosity = mk.viscosity;
  r.thermal_conductivity = mk.thermal_conductivity;
  r.kinematic_viscosity = mk.viscosity * v;
  r.thermal_diffusivity = mk.thermal_conductivity * v / c.cp;
  r.prandtl = mk.viscosity * c.cp / mk.thermal_conductivity;
  r.viscosity_in_range = viscosity_in_range(T, p);
  r.conductivity_in_range = conductivity_in_range(T, p);
  r.basis = basis;
  return r;
}

Transport transport_with(double t, double v, FreeEnergyFunction free_energy) noexcept {
  return transport_from(t, v, free_energy, Basis::other_equation);
}

}  // namespace hwprops::transport_formulas
