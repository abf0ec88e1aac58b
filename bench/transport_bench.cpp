// Cost of the transport properties: viscosity and thermal conductivity together at one (T, rho)
// with their critical enhancements, given the thermodynamic inputs (target <= 500 ns), and the
// state functions that also evaluate the equation of state for those inputs (two free-energy
// evaluations and one set of relations on top), and the public transport(state).
#include <benchmark/benchmark.h>
#include <hwprops/free_energy.h>
#include <hwprops/relations.h>
#include <hwprops/transport.h>

#include "../hwprops/src/iapws2017/iapws2017.h"
#include "../hwprops/src/transport/transport.h"

namespace {

namespace tr = hwprops::transport_formulas;

struct Point {
  double T, rho;  // K, kg/m3
};
// Near-critical (the closed forms of both crossovers), supercritical gas-like (the series of Y),
// ambient liquid (no susceptibility excess: the enhancement is skipped early).
constexpr Point kNearCritical{644.101, 345.0};
constexpr Point kGasLike{700.0, 60.0};
constexpr Point kLiquid{298.15, 1105.0};

tr::CriticalInputs inputs_2017(Point p) {
  return tr::critical_inputs(p.T - 273.15, 1.0 / p.rho, hwprops::iapws2017::free_energy);
}

void viscosity_and_conductivity_at(benchmark::State& state, Point p) {
  const tr::CriticalInputs c = inputs_2017(p);
  double T = p.T, rho = p.rho;
  state.counters["xi_nm"] = tr::correlation_length(T, rho, c);
  for (auto _ : state) {
    benchmark::DoNotOptimize(T);
    benchmark::DoNotOptimize(rho);
    const tr::ViscosityConductivity r = tr::viscosity_and_conductivity(T, rho, c);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(viscosity_and_conductivity_at, near_critical, kNearCritical);
BENCHMARK_CAPTURE(viscosity_and_conductivity_at, gas_like, kGasLike);
BENCHMARK_CAPTURE(viscosity_and_conductivity_at, liquid, kLiquid);

void transport_2017_at(benchmark::State& state, Point p) {
  double t = p.T - 273.15, v = 1.0 / p.rho;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const tr::Transport r = tr::transport_2017(t, v);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(transport_2017_at, near_critical, kNearCritical);
BENCHMARK_CAPTURE(transport_2017_at, liquid, kLiquid);

void transport_with_library_equation(benchmark::State& state) {
  double t = 25.0, v = 0.0009;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(v);
    const tr::Transport r = tr::transport_with(t, v, hwprops::free_energy);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(transport_with_library_equation);

// The public call on a state as the interface returns it: the state's own cp, cv and (dP/dv)_T,
// one free-energy evaluation at the reference temperature, both properties with their
// enhancements (target <= 500 ns for a state of the 2017 equation).
hwprops::State state_of(Point p, hwprops::Equation e) {
  const double t = p.T - 273.15, v = 1.0 / p.rho;
  const tr::FreeEnergyFunction fe =
      e == hwprops::Equation::iapws2017 ? hwprops::iapws2017::free_energy : hwprops::free_energy;
  const hwprops::Relations r = hwprops::relations(t, v, fe(t, v));
  hwprops::State s{};
  s.temperature = t;
  s.volume = v;
  s.density = p.rho;
  s.pressure = r.state.P;
  s.cp = r.derivatives.CP;
  s.cv = r.derivatives.CV;
  s.dp_dv_at_t = r.derivatives.DPDVCT;
  s.equation = e;
  return s;
}

void transport_of_state(benchmark::State& state, Point p, hwprops::Equation e) {
  hwprops::State s = state_of(p, e);
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    const hwprops::Transport r = hwprops::transport(s);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK_CAPTURE(transport_of_state, near_critical_2017, kNearCritical,
                  hwprops::Equation::iapws2017);
BENCHMARK_CAPTURE(transport_of_state, liquid_2017, kLiquid, hwprops::Equation::iapws2017);
BENCHMARK_CAPTURE(transport_of_state, near_critical_library, kNearCritical,
                  hwprops::Equation::library);

void surface_tension_at(benchmark::State& state) {
  double T = 373.15;
  for (auto _ : state) {
    benchmark::DoNotOptimize(T);
    benchmark::DoNotOptimize(tr::surface_tension(T));
  }
}
BENCHMARK(surface_tension_at);

}  // namespace

