// The two program-wide records of the property library: the named constants NUMCON and the
// solver state SOLVST through which a pair solver, the Newton driver and the starting-estimate
// step exchange the equations being solved and the current iterate.
#pragma once

#include <cstdint>

// 26 named constants, in their fixed order. Filled at build time, never written.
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

// Solver state: all fields zero at program start and never reset between solves.
struct SolvstRecord {
  double F1, F2;                        // residuals at (TOLD, VOLD)
  double DF1DT, DF1DV, DF2DV, DF2DT;    // Jacobian entries (off-diagonals not adjacent)
  double TOL1, TOL2;                    // tolerances, percent of the given values
  double TNEW, VNEW;                    // current iterate: deg C, m3/kg
  double TOLD, VOLD;                    // point of the last free-energy evaluation
  double PGIVEN;                        // given pressure of the last pressure-pair solve, Pa
  std::int32_t IPAIR;                   // code of the input pair last solved
};

extern SolvstRecord SOLVST;

// Two-letter names of the input-pair codes 1 to 8, in code order. Kept as data; no routine reads it.
inline constexpr char PAIRTX[] = "UVPSPTHPTPPVPUHV";
