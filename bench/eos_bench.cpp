// Cost of one free-energy evaluation (ZEPFE1, and the arrangement as written beside it), one set of
// relations (ZEPDR1) and one solve of each input pair, from the reference estimates and from
// estimates the program chooses.
//
// Targets on one core: ZEPFE1 <= 150 ns, ZEPDR1 <= 20 ns, a solve from the reference estimates
// <= 1.5 us for the pressure-temperature pair and <= 3 us for the others. The solve benchmarks
// count the free-energy evaluations of one solve (L - 1), so the driver's own cost per evaluation
// is the time per solve less that many evaluations.
#include <benchmark/benchmark.h>

#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include "call_floor.h"

#include <cstdint>

namespace {

struct Point {
  double t, v;
};
constexpr Point kLiquid{25.0, 0.0009};
constexpr Point kVapour{100.0, 1.5};
constexpr Point kSupercritical{500.0, 0.02};

void free_energy_at(benchmark::State& state, Point p) {
  double t = p.t, v = p.v;
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    ZEPFE1(t, v, z, z1, z2, z11, z12, z22);
    benchmark::DoNotOptimize(z22);
  }
}
BENCHMARK_CAPTURE(free_energy_at, liquid, kLiquid);
BENCHMARK_CAPTURE(free_energy_at, vapour, kVapour);
BENCHMARK_CAPTURE(free_energy_at, supercritical, kSupercritical);

// The reference the fast evaluation returns bit for bit: what each call cost before it.
void free_energy_as_written_at(benchmark::State& state, Point p) {
  double t = p.t, v = p.v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const hwprops::FreeEnergy f = hwprops::free_energy_as_written(t, v);
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK_CAPTURE(free_energy_as_written_at, liquid, kLiquid);
BENCHMARK_CAPTURE(free_energy_as_written_at, vapour, kVapour);
BENCHMARK_CAPTURE(free_energy_as_written_at, supercritical, kSupercritical);

// A spread of states, so that the rounding decisions of the powers and the branches differ from
// call to call as they do in a solve: 64 states over liquid, vapour and supercritical volumes.
void free_energy_spread(benchmark::State& state) {
  double t[64], v[64];
  for (int i = 0; i < 64; ++i) {
    t[i] = 10.0 + 11.7 * i;
    v[i] = 0.00095 * (1.0 + 0.37 * (i % 17)) * ((i % 3 == 0) ? 1.0 : (i % 3 == 1) ? 40.0 : 900.0);
  }
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const int i = static_cast<int>(n++ & 63);
    ZEPFE1(t[i], v[i], z, z1, z2, z11, z12, z22);
    benchmark::DoNotOptimize(z22);
  }
}
BENCHMARK(free_energy_spread);

// The round temperatures users ask for (an isotherm of a table, a pressure-temperature solve):
// one ZEPFE1 call at t = 0, 25, 100, 300 or 500 C, cycling through the spread's 17 volumes of each
// kind (51 states). Each should cost at most what a call of the spread costs (an isotherm keeps
// its temperature powers, so less): at exactly 300 C std::pow rounds (tau - 2.53)^2 away from the
// nearest double, which once made every call there an evaluation and its redo.
void free_energy_round_temperature(benchmark::State& state) {
  const double t = static_cast<double>(state.range(0));
  double v[51];
  for (int i = 0; i < 51; ++i) {
    v[i] = 0.00095 * (1.0 + 0.37 * (i % 17)) * ((i / 17 == 0) ? 1.0 : (i / 17 == 1) ? 40.0 : 900.0);
  }
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    const int i = static_cast<int>(n++ % 51);
    ZEPFE1(t, v[i], z, z1, z2, z11, z12, z22);
    benchmark::DoNotOptimize(z22);
  }
}
BENCHMARK(free_energy_round_temperature)->ArgName("t")->Arg(0)->Arg(25)->Arg(100)->Arg(300)->Arg(500);

// One call of a function with ZEPDR1's arguments at the liquid state: ZEPDR1 itself, and the same
// call with nothing computed, which is what the 32 arguments by reference cost by themselves (the
// relations' own work is the difference).
template <auto kRelations>
void relations_call(benchmark::State& state) {
  double t = kLiquid.t, v = kLiquid.v;
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  ZEPFE1(t, v, z, z1, z2, z11, z12, z22);
  double out[24];
  for (auto _ : state) {
    benchmark::DoNotOptimize(z);
    kRelations(t, v, z, z1, z2, z11, z12, z22, out[0], out[1], out[2], out[3], out[4], out[5],
               out[6], out[7], out[8], out[9], out[10], out[11], out[12], out[13], out[14],
               out[15], out[16], out[17], out[18], out[19], out[20], out[21], out[22], out[23]);
    benchmark::DoNotOptimize(out);
  }
}
void relations(benchmark::State& state) { relations_call<ZEPDR1>(state); }
void relations_call_floor(benchmark::State& state) { relations_call<::relations_call_floor>(state); }
BENCHMARK(relations);
BENCHMARK(relations_call_floor);

// The liquid reference state 250 C, 0.0011 m3/kg, given by each pair; estimates 240 C, 0.00105 m3/kg
// (reference), or 240 C with volume estimate 0, which lets the program choose its starting volume.
struct Solve {
  std::int32_t k;
  double vi1, vi2;
};
constexpr Solve kSolves[] = {
    {1, 25332525.6864, 1021609.51478}, {2, 25332525.6864, 2648.70669901},
    {3, 1049475.29303, 25332525.6864}, {4, 25332525.6864, 250.0},
    {5, 25332525.6864, 0.0011},        {6, 1049475.29303, 0.0011},
    {7, 1021609.51478, 0.0011},
};

void solve(benchmark::State& state) {
  const Solve& s = kSolves[state.range(0) - 1];
  const bool own_estimate = state.range(1) != 0;
  const hwprops::legacy::PairRoutine solver = hwprops::legacy::pair_routine((s.k >= 1 && s.k <= 6) ? s.k : 7)->solve;
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  std::int32_t evaluations = 0;
  for (auto _ : state) {
    double vi1 = s.vi1, vi2 = s.vi2;
    double vo1 = 240.0, vo2 = own_estimate ? 0.0 : 0.00105;
    std::int32_t l = 0;
    solver(vi1, vi2, vo1, vo2, z, z1, z2, z11, z12, z22, l);
    benchmark::DoNotOptimize(vo2);
    evaluations = l - 1;
  }
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(solve)
    ->ArgNames({"K", "own_estimate"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7}, {0, 1}});

}  // namespace

