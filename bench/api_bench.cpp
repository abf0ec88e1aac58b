// solve of the embedding interface beside the specified solvers, for the same state from the same
// estimates: the interface adds a local solver record, the state's relations and its
// classification (the root check) to the same Newton solve.
#include <benchmark/benchmark.h>
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <cstdint>

namespace {

struct BenchState {
  hwprops::Pair pair;
  hwprops::legacy::PairRoutine solver;
  double x1, x2, t_estimate, v_estimate;
};

// The reference states of the solvers: a vapour at 300 deg C and a liquid at 250 deg C.
constexpr BenchState kStates[] = {
    {hwprops::Pair::pressure_temperature, &ZEPPT1, 4196985.38917, 300.0, 290.0, 0.045},
    {hwprops::Pair::enthalpy_pressure, &ZEPHP1, 2744361.12131, 4196985.38917, 290.0, 0.045},
    {hwprops::Pair::energy_volume, &ZEPUV1, 2534511.85186, 0.05, 290.0, 0.045},
    {hwprops::Pair::pressure_temperature, &ZEPPT1, 25332525.6864, 250.0, 240.0, 0.00105},
    {hwprops::Pair::enthalpy_pressure, &ZEPHP1, 1049475.29303, 25332525.6864, 240.0, 0.00105},
    {hwprops::Pair::energy_volume, &ZEPUV1, 1021609.51478, 0.0011, 240.0, 0.00105},
};

// The specified solver and the relations of the solved state, as a program does after a solve.
void BM_SpecifiedSolver(benchmark::State& state) {
  const BenchState& b = kStates[state.range(0)];
  for (auto _ : state) {
    double VO1 = b.t_estimate, VO2 = b.v_estimate, Z, Z1, Z2, Z11, Z12, Z22;
    std::int32_t L = 0;
    b.solver(b.x1, b.x2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
    const hwprops::Relations r = hwprops::relations(VO1, VO2, hwprops::free_energy(VO1, VO2));
    benchmark::DoNotOptimize(r);
  }
}

void BM_ApiSolve(benchmark::State& state) {
  const BenchState& b = kStates[state.range(0)];
  for (auto _ : state) {
    const hwprops::Result r =
        hwprops::solve(b.pair, b.x1, b.x2, hwprops::Phase::automatic, {b.t_estimate, b.v_estimate});
    benchmark::DoNotOptimize(r.state);
  }
}

BENCHMARK(BM_SpecifiedSolver)->DenseRange(0, 5);
BENCHMARK(BM_ApiSolve)->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();
