// The checked pair solve: the plain solve, the root check, recovery from starts on the right
// branch, and the report of a solve that found no valid state.
#include "check/checked_solve.h"
#include "estimates/estimates.h"
#include <hwprops/free_energy.h>
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include <hwprops/phase_equilibrium.h>
#include "phase/saturation_curve.h"
#include "numbers.h"
#include "check/root_check.h"
#include "check/two_phase.h"
#include "solver/pairs.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace hwprops {
namespace {

// Heavy water is about 10 % denser than ordinary water; the liquid correlation of the estimates
// is one for ordinary water.
constexpr double kHeavyWaterDensityRatio = 1.1;

// Temperatures (deg C) tried in turn where a branch or a fixed volume needs a temperature start.
constexpr std::array<double, 11> kTemperatureLadder{25.0,  100.0, 200.0, 300.0, 350.0, 380.0,
                                                    400.0, 450.0, 500.0, 700.0, 1000.0};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Start {
  double t;  // deg C
  double v;  // m3/kg; ignored by the pairs that fix the volume
  PhaseDemand demand;
  // A start on the free energy's own root of p(v) = root_pressure on root_branch at t: its volume
  // is found only when the start is tried, since that search of the isotherm costs far more than
  // a solve and the first starts usually succeed.
  bool root = false;
  Branch root_branch = Branch::liquid;
  double root_pressure = 0.0;
};

Start root_start(double t, double P, Branch branch, PhaseDemand demand) {
  return {t, 0.0, demand, true, branch, P};
}

double start_volume(const Start& start) {
  return start.root ? volume_on_branch(start.t, start.root_pressure, start.root_branch) : start.v;
}

bool usable(double t, double v) noexcept {
  return std::isfinite(t) && t + kNumbers.TZERO > kNumbers.ZERO && std::isfinite(v) && v > 0.0;
}

double triple_point_pressure() {
  static const double p = saturation_at_temperature(kTriplePointTemperature).p;
  return p;
}

// The branches to solve on, each with the demand its state is checked against: the phase asked
// for first, then the stable phase of the given values.
struct BranchChoice {
  Branch branch;
  PhaseDemand demand;
};

void add_starts_pt(std::vector<Start>& starts, Branch branch, PhaseDemand demand, double P,
                   double t, double liquid_tcw) {
  const SaturationCurve& curve = SaturationCurve::instance();
  // The correlations first: the cheapest starts, and the ones an independent emulation of the
  // solver reproduces to the bit; then the free energy's own saturated volume and root.
  if (branch == Branch::liquid) {
    const double water = liquid_volume(P, t, liquid_tcw);
    starts.push_back({t, water / kHeavyWaterDensityRatio, demand});
    starts.push_back({t, curve.liquid_volume(t), demand});
    starts.push_back(root_start(t, P, Branch::liquid, demand));
  } else if (branch == Branch::vapour) {
    starts.push_back({t, vapour_volume(P, t), demand});
    starts.push_back({t, curve.vapour_volume(t), demand});
    starts.push_back(root_start(t, P, Branch::vapour, demand));
  } else {
    starts.push_back(root_start(t, P, Branch::supercritical, demand));
    starts.push_back({t, vapour_volume(P, t), demand});
  }
}

// Starts for a pair with a pressure and a second property: temperatures on the side of the
// saturation temperature t_sat (NaN above the critical pressure) that the branch lies on, each
// with the volume of the branch's root at P.
void add_starts_pressure_pair(std::vector<Start>& starts, Branch branch, PhaseDemand demand,
                              double P, double t_estimate, const SaturatedStates* sat,
                              double t_critical) {
  if (sat != nullptr) {
    const double v_sat = branch == Branch::liquid ? sat->v_liquid : sat->v_vapour;
    starts.push_back({sat->t, v_sat, demand});
  }
  const auto add_at = [&](double t) {
    if (!std::isfinite(t) || t < kTriplePointTemperature) return;
    if (sat != nullptr && branch == Branch::liquid && !(t < sat->t)) return;
    if (sat != nullptr && branch == Branch::vapour && !(t > sat->t)) return;
    // At and above the critical temperature only the supercritical branch exists; below it the
    // supercritical choice (a pressure above the critical one) is the compressed liquid.
    Branch on = branch;
    if (!(t < t_critical)) {
      on = Branch::supercritical;
    } else if (branch == Branch::supercritical) {
      on = Branch::liquid;
    }
    starts.push_back(root_start(t, P, on, demand));
  };
  add_at(t_estimate);
  if (sat != nullptr) {
    add_at(sat->t - 10.0);
    add_at(sat->t + 10.0);
    add_at(sat->t + 50.0);
  }
  for (double t : kTemperatureLadder) add_at(t);
}

std::vector<Start> recovery_starts(const PairDescriptor& row, const NewtonVariables& given,
                                   PhaseDemand demand, double liquid_tcw) {
  std::vector<Start> starts;
  const double t_estimate = given.VO1;
  if (row.fixes_volume) {
    if (std::isfinite(t_estimate) && t_estimate >= 0.0) {
      starts.push_back({t_estimate, given.VI2, PhaseDemand::stable});
    }
    for (double t : kTemperatureLadder) starts.push_back({t, given.VI2, PhaseDemand::stable});
    return starts;
  }

  const double P = given_pressure(row, given.VI1, given.VI2);
  const CriticalPoint cp = equation_critical_point();
  std::vector<BranchChoice> choices;
  if (demand == PhaseDemand::liquid) choices.push_back({Branch::liquid, demand});
  if (demand == PhaseDemand::vapour) choices.push_back({Branch::vapour, demand});

  if (row.second == Given::temperature) {
    const double t = given.VI2;
    const SaturationCurve& curve = SaturationCurve::instance();
    if (t >= cp.t) {
      choices = {{Branch::supercritical, PhaseDemand::stable}};
    } else if (t >= curve.t_min()) {
      const bool liquid = P >= curve.pressure(t);
      choices.push_back({liquid ? Branch::liquid : Branch::vapour, PhaseDemand::stable});
    } else {
      choices.push_back({Branch::liquid, PhaseDemand::stable});
      choices.push_back({Branch::vapour, PhaseDemand::stable});
    }
    for (const BranchChoice& c : choices) {
      add_starts_pt(starts, c.branch, c.demand, P, t, liquid_tcw);
    }
    return starts;
  }

  std::optional<SaturatedStates> sat;
  if (P > triple_point_pressure() && P < cp.p) {
    const SaturatedStates at_p = saturation_at_pressure(P);
    if (at_p.status == SaturationStatus::ok) sat = at_p;
  }
  if (sat) {
    const Given q = placing_quantity(row);
    const double x = placing_value(row, given.VI1, given.VI2);
    if (x <= saturated_value(q, *sat, true)) {
      choices.push_back({Branch::liquid, PhaseDemand::stable});
    } else if (x >= saturated_value(q, *sat, false)) {
      choices.push_back({Branch::vapour, PhaseDemand::stable});
    }
  } else if (P >= cp.p) {
    choices.push_back({Branch::supercritical, PhaseDemand::stable});
  } else {
    choices.push_back({Branch::vapour, PhaseDemand::stable});
    choices.push_back({Branch::liquid, PhaseDemand::stable});
  }
  for (const BranchChoice& c : choices) {
    const SaturatedStates* at = sat ? &*sat : nullptr;
    if (c.branch == Branch::supercritical) at = nullptr;
    add_starts_pressure_pair(starts, c.branch, c.demand, P, t_estimate, at, cp.t);
  }
  return starts;
}

// The outputs of the set-up alone: VO1 and VO2 as a solve that gives up leaves them.
NewtonVariables after_set_up(const PairDescriptor& row, const SolverRecord& s, const NewtonVariables& n) {
  SolverRecord scratch = s;
  NewtonVariables preset = n;
  row.set_up(scratch, preset);
  return preset;
}

// Whether the start of the solve came from the starting-estimate step: the pair takes an
// estimate and the set-up leaves a temperature below 0 or a volume not above 0.
bool program_chose_start(const PairDescriptor& row, const SolverRecord& s, const NewtonVariables& n) {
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
