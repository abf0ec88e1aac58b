// Cost of the saturated states from the expansions of each equation's line (the internal routine
// the public saturation functions do not use yet) beside the same equation's at(): each cycles
// through 16 temperatures between 150 and 190 deg C (the saturation pressures at them for the
// pressure call), so that no value kept from the last call helps. at() is timed at a compressed liquid at
// the same temperatures (3 % denser than the saturated liquid, some 60 MPa): a state whose
// classification needs no saturated state (at the saturated volume itself the 2017 equation's
// classification solves the line).
// Target: each saturation call at most 2.5 times the same equation's at().
#include <benchmark/benchmark.h>
#include <hwprops/by_equation.h>

#include <array>

#include "phase/saturation_expanded.h"

namespace {

constexpr int kCycle = 16;

struct Cycle {
  std::array<double, kCycle> t, p, v;
};

Cycle cycle_of(hwprops::Equation eq) {
  Cycle c{};
  for (int k = 0; k < kCycle; ++k) {
    c.t[k] = 150.0 + 40.0 * k / (kCycle - 1);
    const hwprops::SaturatedStates s = hwprops::saturation_at_temperature(c.t[k], eq);
    c.p[k] = s.p;
    c.v[k] = 0.97 * s.v_liquid;
  }
  return c;
}

void BM_At(benchmark::State& state) {
  const auto eq = static_cast<hwprops::Equation>(state.range(0));
  const Cycle c = cycle_of(eq);
  int k = 0;
  for (auto _ : state) {
    const hwprops::State s = hwprops::at(c.t[k], c.v[k], eq);
    benchmark::DoNotOptimize(s);
    k = (k + 1) % kCycle;
  }
}

void BM_ExpandedSaturationAtTemperature(benchmark::State& state) {
  const auto eq = static_cast<hwprops::Equation>(state.range(0));
  const Cycle c = cycle_of(eq);
  int k = 0;
  for (auto _ : state) {
    const hwprops::SaturatedStates s =
        hwprops::detail::expanded_saturation_at_temperature(c.t[k], eq);
    benchmark::DoNotOptimize(s);
    k = (k + 1) % kCycle;
  }
}

void BM_ExpandedSaturationAtPressure(benchmark::State& state) {
  const auto eq = static_cast<hwprops::Equation>(state.range(0));
  const Cycle c = cycle_of(eq);
  int k = 0;
  for (auto _ : state) {
    const hwprops::SaturatedStates s =
        hwprops::detail::expanded_saturation_at_pressure(c.p[k], eq);
    benchmark::DoNotOptimize(s);
    k = (k + 1) % kCycle;
  }
}

// 0: the library's equation, 1: the 2017 equation.
BENCHMARK(BM_At)->DenseRange(0, 1);
BENCHMARK(BM_ExpandedSaturationAtTemperature)->DenseRange(0, 1);
BENCHMARK(BM_ExpandedSaturationAtPressure)->DenseRange(0, 1);

}  // namespace
