// The interface on the chosen equation: every property of a state of the 2017 equation through
// at() (free energy, relations and the equation's own classification; target at most 300 ns),
// and its pressure-temperature and pressure-enthalpy solves without estimates (targets at most
// 2 us and 4 us), beside the library's equation through the same functions; at() and the
// pressure-temperature solve of ordinary water's equation too (at most 2 times the library
// equation's at(), and its solve at most 3 times its own at()).
#include <benchmark/benchmark.h>
#include <hwprops/by_equation.h>

namespace {

using hwprops::Equation;

struct Given {
  double P, t;  // Pa, deg C
};
// A liquid, a vapour, a supercritical state and a compressed liquid near saturation.
constexpr Given kStates[] = {{1e5, 25.0}, {1e5, 150.0}, {25e6, 450.0}, {10e6, 300.0}};

void BM_At(benchmark::State& state) {
  const auto equation = static_cast<Equation>(state.range(0));
  const Given g = kStates[state.range(1)];
  const double v = hwprops::solve(equation, hwprops::Pair::pressure_temperature, g.P, g.t)
                       .state.volume;
  double t = g.t;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    const hwprops::State s = hwprops::at(t, v, equation);
    benchmark::DoNotOptimize(s);
  }
}
// Equation 2 is ordinary water: the same given (P, t) are a liquid, a vapour, a supercritical
// state and a compressed liquid (10 MPa boils at 311 deg C) of it too.
BENCHMARK(BM_At)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}});

// at() cycling through sixteen states, each at its own temperature: no per-thread record of the
// last temperature helps (the 2017 equation keeps one, the library's equation eight slots), as in
// a table of states or a spread of given pairs.
void BM_AtCycling(benchmark::State& state) {
  const auto equation = static_cast<Equation>(state.range(0));
  // Liquids, vapours, supercritical and compressed states from 10 to 600 deg C.
  constexpr Given kCycle[16] = {{1e5, 10.0},   {1e5, 40.0},    {5e6, 70.0},    {1e5, 120.0},
                                {1e6, 150.0},  {2e7, 180.0},   {1e5, 210.0},   {5e6, 240.0},
                                {1e7, 270.0},  {1e6, 300.0},   {2e7, 330.0},   {1e7, 360.0},
                                {3e7, 390.0},  {2.5e7, 450.0}, {5e7, 520.0},   {1e6, 600.0}};
  struct TV {
    double t, v;
  };
  TV tv[16];
  for (int i = 0; i < 16; ++i) {
    tv[i] = {kCycle[i].t, hwprops::solve(equation, hwprops::Pair::pressure_temperature,
                                         kCycle[i].P, kCycle[i].t)
                              .state.volume};
  }
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(k);
    const hwprops::State s = hwprops::at(tv[k].t, tv[k].v, equation);
    benchmark::DoNotOptimize(s);
    k = (k + 1) & 15;
  }
}
BENCHMARK(BM_AtCycling)->Arg(0)->Arg(1);

void BM_SolvePressureTemperature(benchmark::State& state) {
  const auto equation = static_cast<Equation>(state.range(0));
  const Given g = kStates[state.range(1)];
  double P = g.P;
  for (auto _ : state) {
    benchmark::DoNotOptimize(P);
    const hwprops::Result r =
        hwprops::solve(equation, hwprops::Pair::pressure_temperature, P, g.t);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SolvePressureTemperature)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}});

// The enthalpy of each equation's own state at (P, t), given back with the pressure.
void BM_SolveEnthalpyPressure(benchmark::State& state) {
  const auto equation = static_cast<Equation>(state.range(0));
  const Given g = kStates[state.range(1)];
  const double h =
      hwprops::solve(equation, hwprops::Pair::pressure_temperature, g.P, g.t).state.enthalpy;
  double P = g.P;
  for (auto _ : state) {
    benchmark::DoNotOptimize(P);
    const hwprops::Result r = hwprops::solve(equation, hwprops::Pair::enthalpy_pressure, h, P);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SolveEnthalpyPressure)->ArgsProduct({{0, 1}, {0, 1, 2, 3}});

}  // namespace

