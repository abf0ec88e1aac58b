// Cost of the root check: a checked solve against the plain solve, away from the saturation line,
// where the check takes its fast path (the last evaluation's Z22 and two series of the fitted
// saturation curve). The checked solve should cost at most a quarter more than the plain one.
#include <benchmark/benchmark.h>
#include "check/checked_solve.h"
#include <hwprops/free_energy.h>
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include <hwprops/phase_equilibrium.h>
#include "phase/saturation_curve.h"
#include <hwprops/legacy.h>
#include "check/root_check.h"

#include <cstddef>
#include <cstdint>

namespace {

// One solve of a pair with its given values and estimates.
struct Case {
  std::size_t row;  // index in kPairs
  double VI1, VI2, VO1, VO2;
  std::int32_t L;
};

// Pressure and temperature, and enthalpy and pressure from a temperature estimate: compressed
// liquid, vapour and a supercritical state, each far from the saturation line, where the first
// solve passes the check. The liquid starts from a volume estimate: from the program's own the
// plain iteration ends beyond the spurious pressure maximum at 10 MPa and 100 deg C.
constexpr Case kLiquidPT{3, 10e6, 100.0, 0.0, 0.001, 0};
constexpr Case kVapourPT{3, 1e5, 200.0, 0.0, 0.0, 0};
constexpr Case kSupercriticalPT{3, 30e6, 500.0, 0.0, 0.0, 0};
constexpr Case kVapourHP{2, 2.9e6, 1e5, 250.0, 0.0, 0};

const auto kNoReport = [](const hwprops::NoConvergenceReport&) {};

void plain_solve(benchmark::State& state, Case c) {
  const hwprops::SolveLinks links = hwprops::quiet_links();
  for (auto _ : state) {
    hwprops::SolverRecord s{};
    hwprops::NewtonVariables n{c.VI1, c.VI2, c.VO1, c.VO2, {}, c.L, 0};
    hwprops::solve_pair(hwprops::kPairs[c.row], s, n, links.evaluate, links.estimate, kNoReport);
    benchmark::DoNotOptimize(n);
  }
}

void checked_solve(benchmark::State& state, Case c) {
  const hwprops::SolveLinks links = hwprops::quiet_links();
  hwprops::CheckedSolve last{};
  for (auto _ : state) {
    hwprops::SolverRecord s{};
    hwprops::NewtonVariables n{c.VI1, c.VI2, c.VO1, c.VO2, {}, c.L, 0};
    last = hwprops::solve_pair_checked(hwprops::kPairs[c.row], s, n, links);
    benchmark::DoNotOptimize(n);
  }
  // A case that needed recovery would not measure the check alone.
  if (last.outcome != hwprops::SolveOutcome::accepted) state.SkipWithError("not accepted");
}

// The check alone, on the state of a solve.
void check_alone(benchmark::State& state, Case c) {
  const hwprops::SolveLinks links = hwprops::quiet_links();
  hwprops::SolverRecord s{};
  hwprops::NewtonVariables n{c.VI1, c.VI2, c.VO1, c.VO2, {}, c.L, 0};
  hwprops::solve_pair(hwprops::kPairs[c.row], s, n, links.evaluate, links.estimate, kNoReport);
  for (auto _ : state) {
    benchmark::DoNotOptimize(n.VO2);
    const hwprops::RootCheck r =
        hwprops::check_root(n.VO1, n.VO2, &n.z, hwprops::PhaseDemand::stable);
    benchmark::DoNotOptimize(r);
  }
}

// The fitted curve and the critical point are built at first use; build them before timing.
const bool kWarm = [] {
  benchmark::DoNotOptimize(hwprops::SaturationCurve::instance());
  benchmark::DoNotOptimize(hwprops::equation_critical_point());
  return true;
}();

BENCHMARK_CAPTURE(plain_solve, liquid_pt, kLiquidPT);
BENCHMARK_CAPTURE(checked_solve, liquid_pt, kLiquidPT);
BENCHMARK_CAPTURE(plain_solve, vapour_pt, kVapourPT);
BENCHMARK_CAPTURE(checked_solve, vapour_pt, kVapourPT);
BENCHMARK_CAPTURE(plain_solve, supercritical_pt, kSupercriticalPT);
BENCHMARK_CAPTURE(checked_solve, supercritical_pt, kSupercriticalPT);
BENCHMARK_CAPTURE(plain_solve, vapour_hp, kVapourHP);
BENCHMARK_CAPTURE(checked_solve, vapour_hp, kVapourHP);
BENCHMARK_CAPTURE(check_alone, liquid_pt, kLiquidPT);
BENCHMARK_CAPTURE(check_alone, vapour_pt, kVapourPT);

}  // namespace

