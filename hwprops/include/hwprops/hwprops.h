// Properties of heavy water (D2O) from one Helmholtz free-energy equation of state.
// Units at every interface: temperature in degrees Celsius, pressure in Pa, specific volume in
// m3/kg, energies in J/kg, entropy in J/(kg K).
#pragma once

#include <hwprops/records.h>
#include <hwprops/free_energy.h>
#include <hwprops/relations.h>
#include <hwprops/estimates.h>
#include <hwprops/solver.h>
#include <hwprops/api.h>
