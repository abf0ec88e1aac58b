// Cost of the 2017 equation at one state: the free energy alone, and the free energy with every
// property from the library's relations (target: at most 300 ns for both together), beside the
// reduced parts and the equation's own saturation.
#include <benchmark/benchmark.h>
#include <hwprops/relations.h>

#include "iapws2017/iapws2017.h"
#include "iapws2017_reference.h"

namespace {

namespace eos = hwprops::iapws2017;

struct Point {
  double t, v;
};
constexpr Point kLiquid{25.0, 1.0 / 1104.5};
constexpr Point kVapour{150.0, 1.0 / 0.574};
constexpr Point kSupercritical{500.0, 1.0 / 150.0};

void free_energy_at(benchmark::State& state, Point p) {
  double t = p.t, v = p.v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const hwprops::FreeEnergy z = eos::free_energy(t, v);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK_CAPTURE(free_energy_at, liquid, kLiquid);
BENCHMARK_CAPTURE(free_energy_at, vapour, kVapour);
BENCHMARK_CAPTURE(free_energy_at, supercritical, kSupercritical);

// The free energy keeps the parts of the last temperature: the benchmarks above, at one state,
// measure an evaluation at a temperature already seen (as in a volume solve on an isotherm);
// these two alternate the temperature (as in the Newton polish, every step at a new one) or
// only the volume.
void free_energy_new_temperature(benchmark::State& state) {
  double t[2] = {kSupercritical.t, kSupercritical.t + 1.0};
  const double v = kSupercritical.v;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    const hwprops::FreeEnergy z = eos::free_energy(t[k], v);
    benchmark::DoNotOptimize(z);
    k ^= 1;
  }
}
BENCHMARK(free_energy_new_temperature);

void free_energy_new_volume(benchmark::State& state) {
  const double t = kSupercritical.t;
  double v[2] = {kSupercritical.v, kSupercritical.v * 1.01};
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    const hwprops::FreeEnergy z = eos::free_energy(t, v[k]);
    benchmark::DoNotOptimize(z);
    k ^= 1;
  }
}
BENCHMARK(free_energy_new_volume);

// The term-by-term arrangement the evaluation replaced (the tests' reference), at the same states
// and with the temperature alternating: the evaluation's gain measured in the same run.
void reference_free_energy_at(benchmark::State& state, Point p) {
  double t = p.t, v = p.v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const hwprops::FreeEnergy z = hwtest::iapws2017_reference::free_energy(t, v);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK_CAPTURE(reference_free_energy_at, liquid, kLiquid);
BENCHMARK_CAPTURE(reference_free_energy_at, supercritical, kSupercritical);

void reference_free_energy_new_temperature(benchmark::State& state) {
  double t[2] = {kSupercritical.t, kSupercritical.t + 1.0};
  const double v = kSupercritical.v;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    const hwprops::FreeEnergy z = hwtest::iapws2017_reference::free_energy(t[k], v);
    benchmark::DoNotOptimize(z);
    k ^= 1;
  }
}
BENCHMARK(reference_free_energy_new_temperature);

void all_properties_at(benchmark::State& state, Point p) {
  double t = p.t, v = p.v;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const hwprops::Relations r = hwprops::relations(t, v, eos::free_energy(t, v));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(all_properties_at, liquid, kLiquid);
BENCHMARK_CAPTURE(all_properties_at, vapour, kVapour);
BENCHMARK_CAPTURE(all_properties_at, supercritical, kSupercritical);

void residual_part(benchmark::State& state) {
  double tau = eos::kTc / 500.0, delta = 46.26 / eos::kRhocMolar;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tau);
    benchmark::DoNotOptimize(delta);
    const eos::Reduced r = eos::residual(tau, delta);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(residual_part);

void saturation_at_temperature(benchmark::State& state) {
  double t = 200.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    const hwprops::SaturatedStates s = eos::saturation_at_temperature(t);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(saturation_at_temperature);

}  // namespace

