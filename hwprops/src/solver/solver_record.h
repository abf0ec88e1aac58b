// The record a pair solve works on: the equations being solved and the current iterate, shared
// by a pair's set-up and step entries, the Newton core and the starting-estimate step. Each solve
// of the library has its own; the legacy layer keeps one program-wide copy (SOLVST).
#pragma once

#include <cstdint>

namespace hwprops {

struct SolverRecord {
  double F1, F2;                        // residuals at (TOLD, VOLD)
  double DF1DT, DF1DV, DF2DV, DF2DT;    // Jacobian entries (off-diagonals not adjacent)
  double TOL1, TOL2;                    // tolerances, percent of the given values
  double TNEW, VNEW;                    // current iterate: deg C, m3/kg
  double TOLD, VOLD;                    // point of the last free-energy evaluation
  double PGIVEN;                        // given pressure of the last pressure-pair solve, Pa
  std::int32_t IPAIR;                   // code of the input pair last solved
};

}  // namespace hwprops
