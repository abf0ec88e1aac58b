// The checked pair solve: the plain solve, the root check, recovery from starts on the right
// branch, and the report of a solve that found no valid state.
#include "check/checked_solve.h"

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check/recovery_starts.h"
#include "check/root_check.h"
#include "check/two_phase.h"
#include "estimates/estimates.h"
#include "numbers.h"
#include "phase/saturation_curve.h"
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include "solver/pairs.h"

namespace hwprops {
namespace {

// The outputs of the set-up alone: VO1 and VO2 as a solve that gives up leaves them.
NewtonVariables after_set_up(const PairDescriptor& row, const SolverRecord& s,
                             const NewtonVariables& n) {
  SolverRecord scratch = s;
  NewtonVariables preset = n;
  row.set_up(scratch, preset);
  return preset;
}

// Whether the start of the solve came from the starting-estimate step: the pair takes an
// estimate and the set-up leaves a temperature below 0 or a volume not above 0.
bool program_chose_start(const PairDescriptor& row, const SolverRecord& s,
                         const NewtonVariables& n) {
  if (row.fixes_volume) return false;
  SolverRecord scratch = s;
  NewtonVariables preset = n;
  row.set_up(scratch, preset);
  return scratch.TNEW < kNumbers.ZERO || scratch.VNEW <= kNumbers.ZERO;
}

}  // namespace

SolveLinks quiet_links() {
  SolveLinks links;
  links.liquid_tcw = kReducingTemperatureSingle;
  links.evaluate = [](double t, double v) { return free_energy(t, v); };
  links.estimate = [](SolverRecord& s, double, double, std::int32_t L) {
    s.VNEW = starting_volume(s.PGIVEN, s.TNEW, L, kReducingTemperatureSingle);
    s.TOLD = s.TNEW;
  };
  return links;
}

std::string_view cause_text(RootVerdict verdict) noexcept {
  switch (verdict) {
    case RootVerdict::valid:
      return "NONE";
    case RootVerdict::undefined:
      return "UNDEFINED STATE";
    case RootVerdict::unstable:
      return "UNSTABLE STATE";
    case RootVerdict::artefact:
      return "ARTEFACT ROOT OF THE EQUATION";
    case RootVerdict::metastable:
      return "METASTABLE STATE";
    case RootVerdict::wrong_branch:
      return "STATE OF THE OTHER PHASE";
  }
  return "UNDEFINED STATE";
}

CheckedSolve solve_pair_checked(const PairDescriptor& row, SolverRecord& s, NewtonVariables& n,
                                const SolveLinks& links) {
  const NewtonVariables given = n;
  const SolverRecord before = s;
  const bool own_start = program_chose_start(row, before, given);
  const PhaseDemand demand = phase_demand(given.L, row.fixes_volume);

  std::optional<NoConvergenceReport> first_report;
  const auto capture_first = [&](const NoConvergenceReport& r) { first_report = r; };
  solve_pair(row, s, n, links.evaluate, links.estimate, capture_first);

  CheckedSolve result{SolveOutcome::accepted, {RootVerdict::undefined, Branch::artefact}, {}, 1};
  if (!first_report) {
    result.first = check_root(n.VO1, n.VO2, &n.z, demand);
    if (result.first.verdict == RootVerdict::valid) return result;
  }

  const NewtonVariables first = n;
  const SolverRecord first_s = s;
  // A give-up from the caller's own estimates stays the designed give-up with its report: the
  // estimates were the caller's choice and the report tells them so. From the program's own
  // estimate, and after any rejected state, the solve is tried again.
  if (first_report && !own_start) {
    result.outcome = SolveOutcome::gave_up;
    result.cause = "NO CONVERGENCE";
    if (links.report) links.report(*first_report);
    return result;
  }
  const bool two_phase = given_values_two_phase(row, given.VI1, given.VI2);
  if (!two_phase) {
    const auto no_estimate = [](SolverRecord&, double, double, std::int32_t) {};
    const bool pt = row.second == Given::temperature;
    for (const Start& start : recovery_starts(row, given, demand, links.liquid_tcw)) {
      const double v_start = row.fixes_volume ? given.VI2 : start_volume(start);
      if (!usable(pt ? given.VI2 : start.t, v_start)) continue;
      SolverRecord scratch = before;
      NewtonVariables m = given;
      m.VO1 = start.t;
      if (!row.fixes_volume) m.VO2 = v_start;
      m.L = 0;
      m.MORE = 0;
      bool gave_up = false;
      const auto note_give_up = [&](const NoConvergenceReport&) { gave_up = true; };
      solve_pair(row, scratch, m, links.evaluate, no_estimate, note_give_up);
      ++result.solves;
      if (gave_up) continue;
      if (check_root(m.VO1, m.VO2, &m.z, start.demand).verdict != RootVerdict::valid) continue;
      s = scratch;
      n = m;
      result.outcome = SolveOutcome::recovered;
      return result;
    }
  }

  // No valid state. A first solve that gave up keeps its own report and outputs, unless the
  // given values explain why: then the report says so.
  if (first_report && !two_phase) {
    result.outcome = SolveOutcome::gave_up;
    result.cause = "NO CONVERGENCE";
    if (links.report) links.report(*first_report);
    return result;
  }
  const NewtonVariables preset = after_set_up(row, before, given);
  s = first_s;
  n = first;
  n.VO1 = preset.VO1;
  n.VO2 = preset.VO2;
  n.L = kGivenUpCount;
  n.MORE = 0;
  if (!first_report) n.z = kNoFreeEnergy;
  result.outcome = two_phase ? SolveOutcome::two_phase : SolveOutcome::rejected_no_valid_state;
  result.cause = two_phase ? kTwoPhaseCause : cause_text(result.first.verdict);
  const double t_end = first_report ? first_s.TNEW : first.VO1;
  const double v_end = first_report ? first_s.VNEW : first.VO2;
  if (links.report_no_valid_state) {
    links.report_no_valid_state(NoValidStateReport{result.cause, given.VI1, given.VI2, preset.VO1,
                                                   preset.VO2, t_end, v_end});
  }
  return result;
}

}  // namespace hwprops
