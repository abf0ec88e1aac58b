// A pair solve that ends on the physical state: the unchanged Newton solve, the root check of its
// result, and recovery from starts on the right branch when the result is rejected or the
// iteration gives up.
//
// Reentrant: everything lives in the caller's SolverRecord and NewtonVariables and in the links;
// the only shared data are the free energy's critical point and fitted saturation curve, built
// once at first use (thread-safe) and never changed.
//
// What a caller sees, by outcome:
//   accepted:   the first solve converged on a valid state. n and s are exactly as the plain
//               solve_pair leaves them (the same bytes printed), no report.
//   recovered:  the first solve was rejected or gave up; a later solve from another start found
//               a valid state. n and s are as that solve left them: L is its own evaluation count,
//               VO1, VO2 and z its results. No report.
//   gave_up:    the first solve gave up, from the caller's own estimates (nothing else is tried:
//               the estimates were the caller's choice), or from the program's own estimate and no
//               start found a valid state: n and s as the first solve left them (L = 1001) and the
//               first solve's no-convergence report, unchanged.
//   rejected_no_valid_state: the first solve converged on a rejected state and no start found a
//               valid one: L = 1001, MORE = 0, VO1 and VO2 as after the set-up (the estimates or
//               the preset outputs), z all quiet NaN so that nothing is taken for a state, s as the
//               first solve left it; the no-valid-state report with the cause.
//   two_phase:  the given values lie inside the two-phase region of the free energy's own
//               saturation: no single-phase state has them. As rejected_no_valid_state (with z as
//               the first solve left it if that solve gave up), the report's cause says so.
#pragma once

#include <hwprops/free_energy.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "check/root_check.h"
#include "numbers.h"
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include "solver/pairs.h"

namespace hwprops {

enum class SolveOutcome { accepted, recovered, gave_up, rejected_no_valid_state, two_phase };

// The items of the no-valid-state report, in the order they are printed; cause is one of the
// texts of cause_text.
struct NoValidStateReport {
  std::string_view cause;
  double VI1, VI2, VO1, VO2, TNEW, VNEW;
};

// What a checked solve calls. evaluate and estimate as for the Newton core (newton_core.h);
// report receives the no-convergence report, report_no_valid_state the report of a solve that
// found no valid state. Either report may be empty: then nothing is written.
struct SolveLinks {
  // The liquid correlation's reducing temperature (K) of the recovery starts: the caller's
  // (the two programs differ in its precision; the library uses kReducingTemperatureSingle).
  double liquid_tcw;
  std::function<FreeEnergy(double t, double v)> evaluate;
  std::function<void(SolverRecord& s, double VI1, double VI2, std::int32_t L)> estimate;
  std::function<void(const NoConvergenceReport&)> report;
  std::function<void(const NoValidStateReport&)> report_no_valid_state;
};

// Links on the pure core: free_energy, the starting volume of the estimates with the library's
// own liquid reducing temperature kReducingTemperatureSingle (TOLD set to the temperature
// estimate, as the estimate step does), and no reports.
SolveLinks quiet_links();

struct CheckedSolve {
  SolveOutcome outcome;
  RootCheck first;         // the check of the first solve's state (undefined if it gave up)
  std::string_view cause;  // the report's cause; empty when accepted or recovered
  std::int32_t solves;     // solves run: 1 when accepted, more after a recovery attempt
};

// One checked solve of the pair of row, on the caller's s and n (n holds VI1, VI2, the
// estimates VO1, VO2 and the phase selector L, as for solve_pair).
// The phase demand of the check comes from L (phase_demand): L = 100 or 200 lets the state be
// metastable on the branch asked for; otherwise it has to be the stable phase.
// Recovery starts, in order (each solved by the unchanged iteration, without the estimate step):
//   pressure and temperature: the volume of the region correlation (the liquid one scaled to heavy
//     water), the free energy's saturated volume of the branch at the temperature, the root on
//     that branch;
//   the three other pairs with a pressure: the saturated state of the branch at the pressure, then
//     the root on the branch at the temperature estimate and at a ladder of temperatures;
//   the pairs that fix the volume: the temperature estimate and a ladder of temperatures.
// The branch is the one asked for by L = 100 or 200, then the stable one for the given values.
// Example: row of ZEPPT1, VI1 = 1e5, VI2 = 25, VO2 = 0, L = 0: the first solve ends on the vapour
// root 1.1698 m3/kg, rejected as metastable; the start at the scaled liquid volume gives
// VO2 = 0.00090538 m3/kg, outcome recovered, L = that solve's count.
CheckedSolve solve_pair_checked(const PairDescriptor& row, SolverRecord& s, NewtonVariables& n,
                                const SolveLinks& links);

// The cause a report gives for a verdict, and for given values in the two-phase region.
std::string_view cause_text(RootVerdict verdict) noexcept;
inline constexpr std::string_view kTwoPhaseCause = "GIVEN VALUES IN THE TWO-PHASE REGION";

}  // namespace hwprops
