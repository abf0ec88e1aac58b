// The legacy layer's program-wide solver record and the core's per-solve record: the same fields,
// copied in before a routine solves and out after, so the core never sees a global.
#pragma once

#include <hwprops/legacy.h>

#include "solver/solver_record.h"

namespace hwprops::legacy {

inline SolverRecord to_core(const SolvstRecord& g) noexcept {
  return SolverRecord{g.F1,   g.F2,   g.DF1DT, g.DF1DV, g.DF2DV, g.DF2DT,  g.TOL1,
                      g.TOL2, g.TNEW, g.VNEW,  g.TOLD,  g.VOLD,  g.PGIVEN, g.IPAIR};
}

inline void from_core(const SolverRecord& r, SolvstRecord& g) noexcept {
  g = SolvstRecord{r.F1,   r.F2,   r.DF1DT, r.DF1DV, r.DF2DV, r.DF2DT,  r.TOL1,
                   r.TOL2, r.TNEW, r.VNEW,  r.TOLD,  r.VOLD,  r.PGIVEN, r.IPAIR};
}

// The starting-estimate step of the legacy routines on a record: ZEPES1's rule with the given
// liquid reducing temperature.
void estimate_step(SolverRecord& s, double VI1, double VI2, std::int32_t L, double tcw) noexcept;

}  // namespace hwprops::legacy
