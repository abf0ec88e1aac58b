// The embedding interface: the checked pair solve on a local solver record without reports,
// then the state, its classification, and the two-phase mixture where no single phase exists.
#include <hwprops/api.h>
#include <hwprops/checked_solve.h>
#include <hwprops/estimates.h>
#include <hwprops/free_energy.h>
#include <hwprops/newton_core.h>
#include <hwprops/pair_core.h>
#include <hwprops/phase_equilibrium.h>
#include <hwprops/records.h>
#include <hwprops/relations.h>
#include <hwprops/root_check.h>

#include "flash/flash.h"
#include "flash/more_pairs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace hwprops {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing temperature estimate. Any start on the right side of the critical region converges
// for the fixed-volume pairs; for the pressure pairs the starting-estimate step then picks the
// volume from the given pressure at this temperature.
constexpr double kDefaultTemperatureEstimate = 100.0;

// The phase selectors of the starting-estimate step.
constexpr std::int32_t kAutomaticSelector = 0;
constexpr std::int32_t kLiquidSelector = 100;
constexpr std::int32_t kVapourSelector = 200;

// Bisection steps in temperature for the mixture at a fixed volume: the interval from the triple
// point to the critical point (about 367 K) shrinks below 1e-13 K.
constexpr int kTemperatureBisections = 60;

const char* pair_name(Pair pair) noexcept {
  const flash::PairSpec* spec = flash::pair_spec(pair);
  return spec != nullptr ? spec->name : "unknown pair";
}

bool known_pair(Pair pair) noexcept { return flash::pair_spec(pair) != nullptr; }

// The seven pairs of the programs: they take the pair solvers' Newton solve from the caller's
// estimates first, to the same bits.
bool program_pair(Pair pair) noexcept {
  const auto k = static_cast<std::int32_t>(pair);
  return k >= 1 && k <= 7;
}

bool has_pressure(Pair pair) noexcept {
  return pair != Pair::enthalpy_volume && pair != Pair::energy_volume;
}

double given_pressure(Pair pair, double x1, double x2) noexcept {
  return pair == Pair::enthalpy_pressure ? x2 : x1;
}

bool above_absolute_zero(double t) noexcept { return t + NUMCON.TZERO > NUMCON.ZERO; }

State nan_state(bool unstable) noexcept {
  const double n = kNaN;
  return State{n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
               false, unstable};
}

Saturation no_saturation() noexcept {
  Saturation s{};
  s.status = SaturationStatus::invalid_input;
  s.t = s.p = s.v_liquid = s.v_vapour = s.h_liquid = s.h_vapour = kNaN;
  s.s_liquid = s.s_vapour = s.u_liquid = s.u_vapour = s.dpdt = kNaN;
  return s;
}

std::string describe(Pair pair, double x1, double x2, const std::string& reason) {
  char text[96];
  std::snprintf(text, sizeof text, "%s x1 = %.12g, x2 = %.12g: ", pair_name(pair), x1, x2);
  return text + reason;
}

Result failure(Status status, Pair pair, double x1, double x2, const std::string& reason,
               std::int32_t evaluations) {
  return Result{status, evaluations, describe(pair, x1, x2, reason), nan_state(false), kNaN,
                no_saturation()};
}

// What the Newton solve of one pair ends with.
struct NewtonOutcome {
  bool converged;
  double t, v;               // the result (deg C, m3/kg) when converged
  std::int32_t evaluations;  // free-energy evaluations made
  FreeEnergy last;           // the last evaluation, one Newton step before the result
  bool checked_stable;       // the root check already found the stable phase: flags both false
};

// The starting-estimate step on a local record: the starting volume from the record's given
// pressure, the temperature estimate and the phase selector, with the table program's liquid
// reducing temperature, so that no program-wide setting is read.
void local_estimate(SolvstRecord& s, double /*VI1*/, double /*VI2*/, std::int32_t L) {
  const double t = s.TNEW;
  const double v = starting_volume(s.PGIVEN, t, L, kTcwTables);
  s.TOLD = t;
  s.VNEW = v;
}

// The one place where the pair solvers' core is called: the checked solve (the unchanged Newton
// solve, the root check, recovery from starts on the right branch) on a fresh solver record per
// solve, with the pure free energy and no reports. A solve whose first result passes the check
// is the plain solve, so its temperature and volume are those of the pair solvers.
NewtonOutcome run_pair_solver(Pair pair, double x1, double x2, double t0, double v0,
                              std::int32_t selector) {
  const PairRow& row = kPairRows[static_cast<std::size_t>(static_cast<std::int32_t>(pair) - 1)];
  SolvstRecord record{};
  NewtonVariables n{x1, x2, t0, v0, {}, selector, 0};
  const SolveLinks links{free_energy, local_estimate, {}, {}};
  const CheckedSolve checked = solve_pair_checked(row, record, n, links);
  const bool converged =
      checked.outcome == SolveOutcome::accepted || checked.outcome == SolveOutcome::recovered;
  // The first result accepted against the stable-phase demand is neither metastable nor unstable;
  // only then are its flags known without a second check.
  const bool checked_stable = checked.outcome == SolveOutcome::accepted &&
                              phase_demand(selector, row.fixes_volume) == PhaseDemand::stable;
  return NewtonOutcome{converged, n.VO1, n.VO2, n.L - 1, n.z, checked_stable};
}

bool in_range(const State& s) noexcept {
  return s.temperature >= kMinTemperature && s.temperature <= kMaxTemperature &&
         s.pressure > NUMCON.ZERO && s.pressure <= kMaxPressure;
}

// The mixture of the two saturated states with vapour fraction x, by the lever rule.
State mixture(const Saturation& sat, double x) noexcept {
  State m = nan_state(false);
  const double T = sat.t + NUMCON.TZERO;
  const double a_liquid = sat.u_liquid - T * sat.s_liquid;
  const double a_vapour = sat.u_vapour - T * sat.s_vapour;
  m.temperature = sat.t;
  m.pressure = sat.p;
  m.volume = sat.v_liquid + x * (sat.v_vapour - sat.v_liquid);
  m.density = NUMCON.ONE / m.volume;
  m.helmholtz_energy = a_liquid + x * (a_vapour - a_liquid);
  m.entropy = sat.s_liquid + x * (sat.s_vapour - sat.s_liquid);
  m.internal_energy = sat.u_liquid + x * (sat.u_vapour - sat.u_liquid);
  m.enthalpy = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid);
  return m;
}

// The given value of a pressure pair that is not the pressure, on the saturated liquid and vapour.
struct Ends {
  double liquid, vapour;
};
Ends ends_for(Pair pair, const Saturation& sat) noexcept {
  switch (pair) {
    case Pair::pressure_energy: return {sat.u_liquid, sat.u_vapour};
    case Pair::pressure_entropy: return {sat.s_liquid, sat.s_vapour};
    case Pair::enthalpy_pressure: return {sat.h_liquid, sat.h_vapour};
    case Pair::pressure_volume: return {sat.v_liquid, sat.v_vapour};
    case Pair::enthalpy_volume: return {sat.h_liquid, sat.h_vapour};
    case Pair::energy_volume: return {sat.u_liquid, sat.u_vapour};
    default: break;
  }
  return {kNaN, kNaN};
}

// The value of a pressure pair other than the pressure.
double other_value(Pair pair, double x1, double x2) noexcept {
  return pair == Pair::enthalpy_pressure ? x1 : x2;
}

// Quality of the given value between the two ends, or NaN when it lies outside [liquid, vapour].
// Every pair's quantity grows from the saturated liquid to the saturated vapour.
double quality_between(double x, const Ends& e) noexcept {
  if (!(x >= e.liquid && x <= e.vapour)) return kNaN;
  if (e.vapour == e.liquid) return NUMCON.ZERO;
  return (x - e.liquid) / (e.vapour - e.liquid);
}

struct TwoPhase {
  bool found;
  Saturation sat;
  double quality;
};

// Pressure pairs: the saturated states at the given pressure, and the given value between them.
TwoPhase two_phase_at_pressure(Pair pair, double x1, double x2) {
  const Saturation sat = saturation_at_pressure(given_pressure(pair, x1, x2));
  if (sat.status != SaturationStatus::ok) return {false, sat, kNaN};
  const double q = quality_between(other_value(pair, x1, x2), ends_for(pair, sat));
  return {!std::isnan(q), sat, q};
}

// Fixed-volume pairs: the saturation temperature at which the mixture of volume v has the given
// energy. At a fixed volume inside the dome the mixture's energy rises with temperature, and the
// volume lies between the saturated volumes from the triple point up to the temperature where
// one of them reaches it; the mixture exists when the given energy is reached before that.
TwoPhase two_phase_at_volume(Pair pair, double x1, double v) {
  // Below the target: inside the dome at t and the mixture's energy there is below x1.
  auto below = [pair, x1, v](double t, Saturation& sat) {
    sat = saturation_at_temperature(t);
    if (sat.status != SaturationStatus::ok) return false;
    if (!(v >= sat.v_liquid && v <= sat.v_vapour)) return false;
    const double x = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
    const Ends e = ends_for(pair, sat);
    const double mix = e.liquid + x * (e.vapour - e.liquid);
    return mix < x1;
  };
  const CriticalPoint cp = equation_critical_point();
  Saturation sat{};
  double lo = kTriplePointTemperature;
  double hi = cp.t;
  // Outside the dome at the triple point, or a given energy below the mixture's there: a state
  // below the triple point, not a mixture.
  if (!below(lo, sat)) return {false, sat, kNaN};
  for (int i = 0; i < kTemperatureBisections && hi - lo > 0.0; ++i) {
    const double mid = lo + (hi - lo) / NUMCON.TWO;
    if (mid <= lo || mid >= hi) break;
    if (below(mid, sat)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  sat = saturation_at_temperature(hi);
  if (sat.status != SaturationStatus::ok || !(v >= sat.v_liquid && v <= sat.v_vapour)) {
    return {false, sat, kNaN};
  }
  const double q = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
  return {true, sat, q};
}

TwoPhase two_phase_mixture(Pair pair, double x1, double x2) {
  if (pair == Pair::pressure_temperature) return {false, no_saturation(), kNaN};
  if (has_pressure(pair)) return two_phase_at_pressure(pair, x1, x2);
  return two_phase_at_volume(pair, x1, x2);
}

bool valid_given_values(Pair pair, double x1, double x2) noexcept {
  if (!std::isfinite(x1) || !std::isfinite(x2)) return false;
  const flash::PairSpec& spec = *flash::pair_spec(pair);
  for (const auto& [q, x] : {std::pair{spec.q1, x1}, std::pair{spec.q2, x2}}) {
    if (q == flash::Q::volume && !(x > NUMCON.ZERO)) return false;
    if (q == flash::Q::temperature && !above_absolute_zero(x)) return false;
  }
  return true;
}

bool valid_estimates(const Estimates& e) noexcept {
  if (e.temperature && !(std::isfinite(*e.temperature) && above_absolute_zero(*e.temperature))) {
    return false;
  }
  if (e.volume && !(std::isfinite(*e.volume) && *e.volume > NUMCON.ZERO)) return false;
  return true;
}

// The given value that lies outside the range, named, or empty when both are inside. Energies,
// enthalpies and entropies have no range of their own: the search finds whether a state in range
// has them.
std::string given_value_out_of_range(Pair pair, double x1, double x2) {
  const flash::PairSpec& spec = *flash::pair_spec(pair);
  char text[120];
  for (const auto& [q, x] : {std::pair{spec.q1, x1}, std::pair{spec.q2, x2}}) {
    if (q == flash::Q::pressure && !(x > NUMCON.ZERO && x <= kMaxPressure)) {
      std::snprintf(text, sizeof text, "the pressure %.12g Pa is outside 0 (exclusive) to 100 MPa",
                    x);
      return text;
    }
    if (q == flash::Q::temperature && !(x >= kMinTemperature && x <= kMaxTemperature)) {
      std::snprintf(text, sizeof text, "the temperature %.12g C is outside 3.82 to 800 C", x);
      return text;
    }
    if (q == flash::Q::quality && !(x >= NUMCON.ZERO && x <= NUMCON.ONE)) {
      std::snprintf(text, sizeof text, "the quality %.12g is outside 0 to 1", x);
      return text;
    }
  }
  return {};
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

// The properties at (t, v) without the flags.
State properties_at(double t, double v) noexcept {
  const FreeEnergy z = free_energy(t, v);
  const Relations r = relations(t, v, z);
  const StateProperties& p = r.state;
  const Derivatives& d = r.derivatives;
  State s{};
  s.temperature = t;
  s.pressure = p.P;
  s.volume = v;
  s.density = NUMCON.ONE / v;
  s.helmholtz_energy = p.A;
  s.entropy = p.S;
  s.internal_energy = p.U;
  s.enthalpy = p.H;
  s.dv_dh_at_p = d.DVDHCP;
  s.dv_dp_at_h = d.DVDPCH;
  s.dp_dt_at_v = d.DPDTCV;
  s.dp_dv_at_t = d.DPDVCT;
  s.dp_dv_at_s = d.DPDVCS;
  s.ds_dt_at_v = d.DSDTCV;
  s.ds_dp_at_t = d.DSDPCT;
  s.ds_dp_at_v = d.DSDPCV;
  s.ds_dv_at_p = d.DSDVCP;
  s.dh_dt_at_p = d.DHDTCP;
  s.dh_dv_at_t = d.DHDVCT;
  s.dh_dp_at_v = d.DHDPCV;
  s.joule_thomson = d.DTDPCH;
  s.speed_of_sound = d.ACVEL;
  s.cp = d.CP;
  s.cv = d.CV;
  s.isentropic_expansion = d.ISENEX;
  s.metastable = false;
  s.unstable = false;
  return s;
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

// The answer of the flash as the interface's result.
Result from_flash(Pair pair, double x1, double x2, const flash::Outcome& o) {
  switch (o.kind) {
    case flash::Kind::single_phase: {
      State state = properties_at(o.t, o.v);
      const FreeEnergy z = free_energy(o.t, o.v);
      const RootCheck check = check_root(o.t, o.v, &z, PhaseDemand::stable);
      state.metastable = check.verdict == RootVerdict::metastable;
      Result r{Status::ok, o.evaluations, {}, state, kNaN, no_saturation()};
      r.multiple_states = o.multiple_states;
      return r;
    }
    case flash::Kind::two_phase: {
      Result r{Status::two_phase, o.evaluations, {}, mixture(o.sat, o.quality), o.quality, o.sat};
      r.multiple_states = o.multiple_states;
      return r;
    }
    case flash::Kind::out_of_range:
      return failure(Status::out_of_range, pair, x1, x2, o.reason, o.evaluations);
    case flash::Kind::no_convergence: break;
  }
  return failure(Status::no_convergence, pair, x1, x2, o.reason, o.evaluations);
}

// The pair solver from the caller's estimates, as the programs solve: ok or two_phase when it
// finds the state, nothing otherwise (the flash then starts on its own).
std::optional<Result> solve_from_estimates(Pair pair, double x1, double x2, Phase phase,
                                           const Estimates& estimates, std::int32_t& spent) {
  const double t0 = estimates.temperature.value_or(kDefaultTemperatureEstimate);
  // A volume estimate of 0 lets the starting-estimate step choose.
  const double v0 = estimates.volume.value_or(NUMCON.ZERO);
  const NewtonOutcome newton = run_pair_solver(pair, x1, x2, t0, v0, selector_of(phase));
  spent = newton.evaluations;
  if (newton.converged) {
    const State state = solved_state(newton);
    const bool phase_accepted = phase != Phase::automatic || !state.metastable;
    if (!state.unstable && phase_accepted && in_range(state)) {
      return Result{Status::ok, newton.evaluations, {}, state, kNaN, no_saturation()};
    }
  }
  // No stable single phase from this solve: given values inside the two-phase region have none,
  // and then the equilibrium mixture is the answer. A forced phase asks for that phase only.
  if (phase == Phase::automatic) {
    const TwoPhase mix = two_phase_mixture(pair, x1, x2);
    if (mix.found) {
      return Result{Status::two_phase, newton.evaluations, {}, mixture(mix.sat, mix.quality),
                    mix.quality, mix.sat};
    }
  }
  return std::nullopt;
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
  if (!known_pair(pair)) return failure(Status::invalid_input, pair, x1, x2, "unknown pair", 0);
  if (!known_phase(phase)) {
    return failure(Status::invalid_input, pair, x1, x2, "unknown phase", 0);
  }
  if (!valid_given_values(pair, x1, x2)) {
    return failure(Status::invalid_input, pair, x1, x2, "not a state", 0);
  }
  if (!valid_estimates(estimates)) {
    return failure(Status::invalid_input, pair, x1, x2, "estimates not usable", 0);
  }
  const std::string out = given_value_out_of_range(pair, x1, x2);
  if (!out.empty()) return failure(Status::out_of_range, pair, x1, x2, out, 0);

  // The caller's estimates first, by the pair solver; where they fail, the library's own start.
  std::int32_t spent = 0;
  if (program_pair(pair) && (estimates.temperature || estimates.volume)) {
    const std::optional<Result> r = solve_from_estimates(pair, x1, x2, phase, estimates, spent);
    if (r) return *r;
  }
  Result r = from_flash(pair, x1, x2, flash::flash_own({pair, x1, x2, phase, estimates}));
  r.evaluations += spent;
  return r;
}

}  // namespace hwprops
