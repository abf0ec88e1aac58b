// solve of the embedding interface beside the pair routines, for the same state from the same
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

// The pair routine and the relations of the solved state, as a program does after a solve.
void BM_PairRoutine(benchmark::State& state) {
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

// A two-phase solve of each pair with a mixture: the given values of a mixture at 150 deg C with
// quality 0.3, without estimates. The mixture is the answer after the single-phase solve finds
// no valid state; the pairs that fix the volume find the saturation temperature of the mixture.
void BM_TwoPhase(benchmark::State& state) {
  constexpr hwprops::Pair kPairs[] = {
      hwprops::Pair::pressure_energy, hwprops::Pair::pressure_entropy,
      hwprops::Pair::enthalpy_pressure, hwprops::Pair::pressure_volume,
      hwprops::Pair::enthalpy_volume, hwprops::Pair::energy_volume};
  const hwprops::Pair pair = kPairs[state.range(0)];
  const hwprops::Saturation sat = hwprops::saturation_at_temperature(150.0);
  const double q = 0.3;
  const auto mix = [q](double l, double v) { return l + q * (v - l); };
  const double v = mix(sat.v_liquid, sat.v_vapour), h = mix(sat.h_liquid, sat.h_vapour);
  const double u = mix(sat.u_liquid, sat.u_vapour), s = mix(sat.s_liquid, sat.s_vapour);
  double x1 = sat.p, x2 = u;
  if (pair == hwprops::Pair::pressure_entropy) x2 = s;
  if (pair == hwprops::Pair::enthalpy_pressure) x1 = h, x2 = sat.p;
  if (pair == hwprops::Pair::pressure_volume) x2 = v;
  if (pair == hwprops::Pair::enthalpy_volume) x1 = h, x2 = v;
  if (pair == hwprops::Pair::energy_volume) x1 = u, x2 = v;
  for (auto _ : state) {
    const hwprops::Result r = hwprops::solve(pair, x1, x2);
    if (r.status != hwprops::Status::two_phase) state.SkipWithError("not two-phase");
    benchmark::DoNotOptimize(r.quality);
  }
}

BENCHMARK(BM_PairRoutine)->DenseRange(0, 5);
BENCHMARK(BM_ApiSolve)->DenseRange(0, 5);
BENCHMARK(BM_TwoPhase)->DenseRange(0, 5);

}  // namespace

