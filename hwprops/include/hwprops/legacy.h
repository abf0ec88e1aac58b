// The legacy routines of the property library, with their names, argument orders and program-wide
// records: the free energy ZEPFE1, the relations ZEPDR1, the estimates ZEPSA1, ZEPVV1, ZEPVL1,
// ZEPES1, the Newton driver NEWTON and the seven pair routines ZEPPU1 ... ZEPUV1, all by
// reference with plain double and int32_t lvalues. Opt-in: link hwprops::hwprops_legacy.
//
// Unlike the API of <hwprops/hwprops.h>, these routines share one solver record SOLVST between
// calls and the pair routines write their failure reports on the console (standard output), as
// the table and calculator programs print them. One process-wide setting, the liquid
// correlation's reducing temperature, may be changed from any thread at any time.
#pragma once

#include <hwprops/legacy_export.h>

#include <cstdint>

// 26 named constants, in their fixed order. Filled at build time, never written.
// The record in its fixed order, a group of constants a line.
// clang-format off
struct NumconRecord {
  double ZERO, ONE, TWO, THREE, FOUR, FIVE, SIX, SEVEN, EIGHT, NINE;
  double E2, E3, E4, E5, E6;
  double EM2, EM3, EM4, EM5, EM6;
  double TENTH, TEN;
  double TZERO;  // absolute temperature in K = Celsius temperature + TZERO
  double PI;     // 3.141592654 exactly as this decimal, not the full-precision constant
  double GRAV;
  double TOLPC;  // default convergence tolerance, in percent
};

inline constexpr NumconRecord NUMCON{
    0.0,    1.0,    2.0,   3.0,  4.0,    5.0,  6.0,  7.0,    8.0, 9.0,
    100.0,  1000.0, 1.0e4, 1.0e5, 1.0e6,
    0.01,   0.001,  1.0e-4, 1.0e-5, 1.0e-6,
    0.1,    10.0,
    273.15,
    3.141592654,
    9.81,
    1.0e-4};
// clang-format on

// Solver state: all fields zero at program start and never reset between solves.
struct SolvstRecord {
  double F1, F2;                      // residuals at (TOLD, VOLD)
  double DF1DT, DF1DV, DF2DV, DF2DT;  // Jacobian entries (off-diagonals not adjacent)
  double TOL1, TOL2;                  // tolerances, percent of the given values
  double TNEW, VNEW;                  // current iterate: deg C, m3/kg
  double TOLD, VOLD;                  // point of the last free-energy evaluation
  double PGIVEN;                      // given pressure of the last pressure-pair solve, Pa
  std::int32_t IPAIR;                 // code of the input pair last solved
};

HWPROPS_LEGACY_API extern SolvstRecord SOLVST;

// Two-letter names of the input-pair codes 1 to 8, in code order. Kept as data; no routine reads
// it.
inline constexpr char PAIRTX[] = "UVPSPTHPTPPVPUHV";

// ZEPFE1(t, v, Z, Z1, Z2, Z11, Z12, Z22): t (deg C) and v (m3/kg) are read, the six outputs
// written on every call (the free energy and its derivatives, as hwprops::free_energy).
HWPROPS_LEGACY_API void ZEPFE1(const double& T, const double& V, double& Z, double& Z1, double& Z2,
                               double& Z11, double& Z12, double& Z22);

// ZEPDR1: inputs t, v and the six free-energy values; outputs the seven state properties
// (T, P, V, A, S, U, H) and the seventeen quantities of the derivative set, every one on every
// call.
HWPROPS_LEGACY_API void ZEPDR1(const double& T, const double& V, const double& Z, const double& Z1,
                               const double& Z2, const double& Z11, const double& Z12,
                               const double& Z22, double& TS, double& P, double& VS, double& A,
                               double& S, double& U, double& H, double& DVDHCP, double& DVDPCH,
                               double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV,
                               double& DSDPCT, double& DSDPCV, double& DSDVCP, double& DHDTCP,
                               double& DHDVCT, double& DHDPCV, double& DTDPCH, double& ACVEL,
                               double& CP, double& CV, double& ISENEX);

// ZEPSA1(psat, t, dpsat): the saturation-line correlation, Pa and Pa/K at t (deg C).
HWPROPS_LEGACY_API void ZEPSA1(double& PSAT, const double& T, double& DPSAT);
// ZEPVV1(P, t) and ZEPVL1(P, t): specific volume in m3/kg of the vapour and the compressed-liquid
// correlations. ZEPVL1 reduces with the liquid reducing temperature setting below.
HWPROPS_LEGACY_API double ZEPVV1(const double& P, const double& T);
HWPROPS_LEGACY_API double ZEPVL1(const double& P, const double& T);
// ZEPES1(VI1, VI2, TNEW, VNEW, L): writes the starting volume into VNEW from PGIVEN of SOLVST,
// the temperature TNEW and the phase selector L; copies TNEW into TOLD of SOLVST.
HWPROPS_LEGACY_API void ZEPES1(const double& VI1, const double& VI2, const double& TNEW,
                               double& VNEW, const std::int32_t& L);

// NEWTON(MODE, VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L, MORE): reverse-communication
// Newton iteration in temperature and volume on SOLVST. MODE 1 starts, MODE 3 steps.
HWPROPS_LEGACY_API void NEWTON(const std::int32_t& MODE, const double& VI1, const double& VI2,
                               double& VO1, double& VO2, double& Z, double& Z1, double& Z2,
                               double& Z11, double& Z12, double& Z22, std::int32_t& L,
                               std::int32_t& MORE);

// The seven pair routines: (VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L).
#define HWPROPS_PAIR_ROUTINE(name)                                                             \
  HWPROPS_LEGACY_API void name(const double& VI1, const double& VI2, double& VO1, double& VO2, \
                               double& Z, double& Z1, double& Z2, double& Z11, double& Z12,    \
                               double& Z22, std::int32_t& L)
HWPROPS_PAIR_ROUTINE(ZEPPU1);
HWPROPS_PAIR_ROUTINE(ZEPPS1);
HWPROPS_PAIR_ROUTINE(ZEPHP1);
HWPROPS_PAIR_ROUTINE(ZEPPT1);
HWPROPS_PAIR_ROUTINE(ZEPPV1);
HWPROPS_PAIR_ROUTINE(ZEPHV1);
HWPROPS_PAIR_ROUTINE(ZEPUV1);
#undef HWPROPS_PAIR_ROUTINE

namespace hwprops::legacy {

using PairRoutine = void (*)(const double&, const double&, double&, double&, double&, double&,
                             double&, double&, double&, double&, std::int32_t&);

// The routine of a programs' selector 1 to 7 and its six-character name; nullptr for any other
// selector (each program decides what its other selectors mean).
struct PairRoutineEntry {
  const char* name;
  PairRoutine solve;
  std::int32_t ipair;  // the code the routine stores in IPAIR
};
HWPROPS_LEGACY_API const PairRoutineEntry* pair_routine(std::int32_t selector) noexcept;

// The reducing temperature (K) of the liquid correlation in ZEPVL1, ZEPES1 and the pair routines'
// starting estimates: 647.2999877929688 (647.3 held in single precision) until a program sets
// its own. Safe to change from one thread while others solve: each solve reads it once.
HWPROPS_LEGACY_API void set_liquid_critical_temperature(double tcw) noexcept;
HWPROPS_LEGACY_API double liquid_critical_temperature() noexcept;

}  // namespace hwprops::legacy
