// The core of the seven pair solves: one skeleton, driven by a row of the pair table (pairs.h)
// that holds what distinguishes the pairs (pair code, set-up, per-step entries), on an explicit
// solver record with the free energy, the starting-estimate step and the report handed in as for
// the Newton core. The legacy pair routines ZEPPU1 ... ZEPUV1 are this skeleton on their
// program-wide record with the console report.
#pragma once

#include "solver/newton_core.h"
#include "solver/pairs.h"
#include "numbers.h"

#include <array>
#include <cstdint>

namespace hwprops {

// One solve: set-up, the start call, then residuals and a step call while MORE > 0.
// n holds the solver's arguments (VI1, VI2, VO1, VO2, Z ... Z22, L); on return VO1, VO2, z and L
// are the results. MORE lives in n: nothing carries from one solve to the next, so the flag needs
// no static storage.
// Example: kPairs[3] (pressure and temperature) with VI1 = 4196985.38917, VI2 = 300,
// VO2 = 0.045 -> VO1 = 300 exactly, VO2 = 0.05 within 1e-12, L = 5.
template <class Evaluate, class Estimate, class Report>
void solve_pair(const PairDescriptor& row, SolverRecord& s, NewtonVariables& n, Evaluate&& evaluate,
                Estimate&& estimate, Report&& report) {
  row.set_up(s, n);
  s.IPAIR = row.ipair;
  if (row.fixes_volume) {
    newton_start(s, n, evaluate, kNoEstimateStep, report);
  } else {
    newton_start(s, n, evaluate, estimate, report);
  }
  while (n.MORE > 0) {
    const double TK = s.TOLD + kNumbers.TZERO;
    const double V = s.VOLD;
    row.step_entries(s, n, TK, V);
    newton_step(s, n, evaluate, report);
  }
}

}  // namespace hwprops
