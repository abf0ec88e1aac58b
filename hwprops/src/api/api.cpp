// The embedding interface: the checked pair solve on a local solver record without reports,
// then the state, its classification, and the two-phase mixture where no single phase exists.
#include <hwprops/api.h>
#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "api/state_mapping.h"
#include "check/checked_solve.h"
#include "check/root_check.h"
#include "check/two_phase.h"
#include "estimates/estimates.h"
#include "numbers.h"
#include "phase/saturation_curve.h"
#include "solver/newton_core.h"
#include "solver/pairs.h"

namespace hwprops {
namespace {

using api_detail::failure;
using api_detail::mixture;
using api_detail::nan_state;
using api_detail::no_saturation;
using api_detail::properties_at;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing temperature estimate. Any start on the right side of the critical region converges
// for the fixed-volume pairs; for the pressure pairs the starting-estimate step then picks the
// volume from the given pressure at this temperature.
constexpr double kDefaultTemperatureEstimate = 100.0;

// The phase selectors of the starting-estimate step.
constexpr std::int32_t kAutomaticSelector = 0;
constexpr std::int32_t kLiquidSelector = 100;
constexpr std::int32_t kVapourSelector = 200;

// What the Newton solve of one pair ends with.
struct NewtonOutcome {
  bool converged;
  double t, v;               // the result (deg C, m3/kg) when converged
  std::int32_t evaluations;  // free-energy evaluations made
  FreeEnergy last;           // the last evaluation, one Newton step before the result
  bool checked_stable;       // the root check already found the stable phase: flags both false
};

// The one place where the pair solvers' core is called: the checked solve (the unchanged Newton
// solve, the root check, recovery from starts on the right branch) on a fresh solver record per
// solve, with the pure free energy and no reports. A solve whose first result passes the check
// is the plain solve, so its temperature and volume are those of the pair routines.
NewtonOutcome run_pair_solver(const PairDescriptor& row, double x1, double x2, double t0,
                              double v0, std::int32_t selector) {
  SolverRecord record{};
  NewtonVariables n{x1, x2, t0, v0, {}, selector, 0};
  const CheckedSolve checked = solve_pair_checked(row, record, n, quiet_links());
  const bool converged =
      checked.outcome == SolveOutcome::accepted || checked.outcome == SolveOutcome::recovered;
  // The first result accepted against the stable-phase demand is neither metastable nor unstable;
  // only then are its flags known without a second check.
  const bool checked_stable = checked.outcome == SolveOutcome::accepted &&
                              phase_demand(selector, row.fixes_volume) == PhaseDemand::stable;
  return NewtonOutcome{converged, n.VO1, n.VO2, n.L - 1, n.z, checked_stable};
}

bool above_absolute_zero(double t) noexcept { return t + kNumbers.TZERO > kNumbers.ZERO; }

bool in_range(const State& s) noexcept {
  return s.temperature >= kMinTemperature && s.temperature <= kMaxTemperature &&
         s.pressure > kNumbers.ZERO && s.pressure <= kMaxPressure;
}

bool valid_given_values(const PairDescriptor& row, double x1, double x2) noexcept {
  if (!std::isfinite(x1) || !std::isfinite(x2)) return false;
  if (row.fixes_volume && !(x2 > kNumbers.ZERO)) return false;
  if (row.second == Given::temperature && !above_absolute_zero(x2)) return false;
  return true;
}

bool valid_estimates(const Estimates& e) noexcept {
  if (e.temperature && !(std::isfinite(*e.temperature) && above_absolute_zero(*e.temperature))) {
    return false;
  }
  if (e.volume && !(std::isfinite(*e.volume) && *e.volume > kNumbers.ZERO)) return false;
  return true;
}

bool given_values_in_range(const PairDescriptor& row, double x1, double x2) noexcept {
  if (has_pressure(row)) {
    const double p = given_pressure(row, x1, x2);
    if (!(p > kNumbers.ZERO && p <= kMaxPressure)) return false;
  }
  if (row.second == Given::temperature) {
    return x2 >= kMinTemperature && x2 <= kMaxTemperature;
  }
  return true;
}

std::int32_t selector_of(Phase phase) noexcept {
  switch (phase) {
    case Phase::liquid: return kLiquidSelector;
    case Phase::vapour: return kVapourSelector;
    case Phase::automatic: break;
  }
  return kAutomaticSelector;
}

bool known_phase(Phase phase) noexcept {
  return phase == Phase::automatic || phase == Phase::liquid || phase == Phase::vapour;
}

// A solved state: the flags from the root check with the solve's last evaluation, which needs no
// further free-energy evaluation where the state is clearly on one side of the saturation line.
State solved_state(const NewtonOutcome& newton) {
  State s = properties_at(newton.t, newton.v);
  if (newton.checked_stable) return s;
  const RootCheck check = check_root(newton.t, newton.v, &newton.last, PhaseDemand::stable);
  s.metastable = check.verdict == RootVerdict::metastable;
  s.unstable = check.verdict == RootVerdict::undefined || check.verdict == RootVerdict::unstable ||
               check.verdict == RootVerdict::artefact;
  return s;
}

}  // namespace

State at(double t, double v) {
  if (!start_point_in_domain(t, v)) return nan_state(true);
  State s = properties_at(t, v);
  const Branch branch = classify(t, v);
  s.unstable = branch == Branch::unstable || branch == Branch::artefact;
  // The fitted saturation pressure is NaN outside the saturation line, where no state is
  // metastable; the comparisons are then false.
  const double psat = saturation_pressure_fast(t);
  s.metastable = (branch == Branch::liquid && s.pressure < psat) ||
                 (branch == Branch::vapour && s.pressure > psat);
  return s;
}

Result solve(Pair pair, double x1, double x2, Phase phase, Estimates estimates) {
  const PairDescriptor* row = find_pair(pair);
  if (row == nullptr) return failure(Status::invalid_input, "unknown pair", x1, x2, "unknown pair", 0);
  const char* name = row->api_name;
  if (!known_phase(phase)) return failure(Status::invalid_input, name, x1, x2, "unknown phase", 0);
  if (!valid_given_values(*row, x1, x2)) {
    return failure(Status::invalid_input, name, x1, x2, "not a state", 0);
  }
  if (!valid_estimates(estimates)) {
    return failure(Status::invalid_input, name, x1, x2, "estimates not usable", 0);
  }
  if (!given_values_in_range(*row, x1, x2)) {
    return failure(Status::out_of_range, name, x1, x2, "given values out of range", 0);
  }

  // The pairs that fix the volume: given values inside the dome are a mixture and nothing else
  // (along an isochore the energy and enthalpy rise with the temperature, and below the dome's
  // edge every single phase of that volume is unstable or metastable), and the Newton iteration
  // there runs to its evaluation limit before giving up. The mixture is found first.
  if (phase == Phase::automatic && row->fixes_volume && !has_pressure(*row)) {
    const TwoPhaseMixture mix = two_phase_mixture(*row, x1, x2);
    if (mix.found && mix.quality > kNumbers.ZERO && mix.quality < kNumbers.ONE) {
      return Result{Status::two_phase, 0, {}, mixture(mix.sat, mix.quality), mix.quality, mix.sat};
    }
  }

  const double t0 = estimates.temperature.value_or(kDefaultTemperatureEstimate);
  // A volume estimate of 0 lets the starting-estimate step choose.
  const double v0 = estimates.volume.value_or(kNumbers.ZERO);
  const NewtonOutcome newton = run_pair_solver(*row, x1, x2, t0, v0, selector_of(phase));

  State state = nan_state(false);
  if (newton.converged) {
    state = solved_state(newton);
    const bool phase_accepted = phase != Phase::automatic || !state.metastable;
    if (!state.unstable && phase_accepted && in_range(state)) {
      return Result{Status::ok, newton.evaluations, {}, state, kNaN, no_saturation()};
    }
  }
  // No stable single phase from this solve: given values inside the two-phase region have none,
  // and then the equilibrium mixture is the answer. A forced phase asks for that phase only.
  if (phase == Phase::automatic) {
    const TwoPhaseMixture mix = two_phase_mixture(*row, x1, x2);
    if (mix.found) {
      return Result{Status::two_phase, newton.evaluations, {}, mixture(mix.sat, mix.quality),
                    mix.quality, mix.sat};
    }
  }
  if (!newton.converged) {
    return failure(Status::no_convergence, name, x1, x2, "the iteration gave up",
                   newton.evaluations);
  }
  if (!state.unstable && !in_range(state)) {
    return failure(Status::out_of_range, name, x1, x2, "state out of range", newton.evaluations);
  }
  return failure(Status::no_convergence, name, x1, x2,
                 state.unstable ? "the iteration ended on no state of the fluid"
                                : "the iteration ended on a metastable state",
                 newton.evaluations);
}

}  // namespace hwprops
