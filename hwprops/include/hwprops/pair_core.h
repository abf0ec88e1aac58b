// The core of the seven input-pair solvers: one skeleton, driven by a row of the pair table that
// holds what distinguishes the pairs (pair code, set-up, per-step entries), on an explicit solver
// state record with the free energy, the starting-estimate step and the report handed in as for
// the Newton core. ZEPPU1 ... ZEPUV1 are this skeleton on the global SOLVST with ZEPFE1, ZEPES1
// and the console report.
#pragma once

#include <hwprops/newton_core.h>
#include <hwprops/records.h>

#include <array>
#include <cstdint>

namespace hwprops {

// One row of the pair table.
struct PairRow {
  const char* name;    // the solver's name
  std::int32_t ipair;  // the code it stores in IPAIR
  // The pair fixes the volume at the given VI2: then the starting-estimate step never runs and
  // the given volume is the starting volume, whatever the temperature estimate.
  bool fixes_volume;
  // Before the start call: TNEW, VNEW, TOL1, TOL2, IPAIR, PGIVEN (pairs with pressure), the
  // preset output (fixed-variable pairs) and the constant entries of the equation system.
  void (*set_up)(SolvstRecord& s, NewtonVariables& n);
  // Before every step call: the residuals and Jacobian entries that depend on the state, from
  // n.z at (TOLD, VOLD), with TK = TOLD + TZERO (K) and V = VOLD (m3/kg).
  void (*step_entries)(SolvstRecord& s, const NewtonVariables& n, double TK, double V);
};

// Rows in selector order (1 to 7): the rows of ZEPPU1, ZEPPS1, ZEPHP1, ZEPPT1, ZEPPV1, ZEPHV1,
// ZEPUV1, the same order as kPairTable.
extern const std::array<PairRow, 7> kPairRows;

// One solve: set-up, the start call, then residuals and a step call while MORE > 0.
// n holds the solver's arguments (VI1, VI2, VO1, VO2, Z ... Z22, L); on return VO1, VO2, z and L
// are the results. MORE lives in n: nothing carries from one solve to the next, so the flag needs
// no static storage.
// Example: kPairRows[3] (pressure and temperature) with VI1 = 4196985.38917, VI2 = 300,
// VO2 = 0.045 -> VO1 = 300 exactly, VO2 = 0.05 within 1e-12, L = 5.
template <class Evaluate, class Estimate, class Report>
void solve_pair(const PairRow& row, SolvstRecord& s, NewtonVariables& n, Evaluate&& evaluate,
                Estimate&& estimate, Report&& report) {
  row.set_up(s, n);
  if (row.fixes_volume) {
    newton_start(s, n, evaluate, kNoEstimateStep, report);
  } else {
    newton_start(s, n, evaluate, estimate, report);
  }
  while (n.MORE > 0) {
    const double TK = s.TOLD + NUMCON.TZERO;
    const double V = s.VOLD;
    row.step_entries(s, n, TK, V);
    newton_step(s, n, evaluate, report);
  }
}

}  // namespace hwprops
