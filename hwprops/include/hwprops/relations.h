// Thermodynamic relations: state properties and the derivative set from (t, v) and the free energy.
#pragma once

#include <hwprops/export.h>

#include <hwprops/free_energy.h>

namespace hwprops {

// State properties, by their printed labels: T (deg C), P (Pa), V (m3/kg), A (J/kg), S (J/(kg K)),
// U (J/kg), H (J/kg).
struct StateProperties {
  double T, P, V, A, S, U, H;
};

// The derivative set, in the order the calculator lists it. ACVEL is the acoustic velocity (m/s),
// ISENEX the isentropic expansion coefficient (dimensionless).
struct Derivatives {
  double DVDHCP, DVDPCH, DPDTCV, DPDVCT, DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP, DHDTCP, DHDVCT,
      DHDPCV, DTDPCH, ACVEL, CP, CV, ISENEX;
};

struct Relations {
  StateProperties state;
  Derivatives derivatives;
};

// Pure; every quantity in its fixed evaluation order and arrangement. t in deg C, v in m3/kg, z
// the free energy at (t, v). Where a divisor is exactly zero but the quantity finite (DPDVCS and
// ACVEL at Z12 = 0, DSDVCP and DTDPCH at Z22 = 0) an equivalent arrangement gives it; a truly
// infinite quantity is the IEEE infinity. ACVEL is 0 for w2 <= 0 and NaN for a NaN state.
//   relations(25, 0.0009, free_energy(25, 0.0009)) -> P = 13050360.07, U = 89096.34106,
//       H = 100841.6651, CP = 4202.064709, ACVEL = 1416.652516, ISENEX = 170.8683678
HWPROPS_API Relations relations(double t, double v, const FreeEnergy& z) noexcept;

}  // namespace hwprops
