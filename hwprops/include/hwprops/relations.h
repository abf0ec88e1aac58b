// Thermodynamic relations: state properties and the derivative set from (t, v) and the free energy.
#pragma once

#include <cstdint>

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
Relations relations(double t, double v, const FreeEnergy& z) noexcept;

// The state a program reports after a solve of pair K with given values X1, X2 (in the order of the
// pair's name), solved t, v and free energy z. hwtables: the K = 7 row serves every K outside 1 to 6.
StateProperties tables_state(std::int32_t K, double X1, double X2, double t, double v,
                             const FreeEnergy& z) noexcept;
// hwcalc: T = t, V = v, S = -Z1, P = -Z2 always; U and H by the selection (1 to 7).
StateProperties calculator_state(std::int32_t K, double X1, double X2, double t, double v,
                                 const FreeEnergy& z) noexcept;

}  // namespace hwprops

// ZEPDR1: inputs t, v and the six free-energy values; outputs the seven state properties
// (T, P, V, A, S, U, H) and the seventeen quantities of the derivative set, every one on every call.
void ZEPDR1(const double& T, const double& V, const double& Z, const double& Z1, const double& Z2,
            const double& Z11, const double& Z12, const double& Z22, double& TS, double& P,
            double& VS, double& A, double& S, double& U, double& H, double& DVDHCP,
            double& DVDPCH, double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV,
            double& DSDPCT, double& DSDPCV, double& DSDVCP, double& DHDTCP, double& DHDVCT,
            double& DHDPCV, double& DTDPCH, double& ACVEL, double& CP, double& CV,
            double& ISENEX);
