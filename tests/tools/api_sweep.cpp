// A sweep of the public interface for comparing two builds of the library bit for bit: every
// pair, phase and estimate choice on both equations, given values taken from states across the
// whole range (single-phase, on and inside the saturation line, at the range's edges) and from
// plain random numbers, plus at(), the saturation functions, the critical points and transport.
// Every number is written in hexadecimal floating point, so `cmp` of two runs' outputs is the
// comparison. Deterministic: the random numbers come from a fixed-seed generator of our own.
//
//   api_sweep [states-per-equation] > sweep.txt        (default 200 states, about 60,000 calls)
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/hwprops.h>
#include <hwprops/transport.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace hwprops;

// splitmix64: the same sequence on every platform and standard library.
struct Random {
  std::uint64_t s = 0x243f6a8885a308d3ULL;
  double uniform() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  double between(double a, double b) { return a + (b - a) * uniform(); }
};

void put(double x) { std::printf(" %a", x); }

void put_state(const State& s) {
  const double fields[] = {s.temperature, s.pressure, s.volume, s.density, s.helmholtz_energy,
                           s.entropy, s.internal_energy, s.enthalpy, s.dv_dh_at_p, s.dv_dp_at_h,
                           s.dp_dt_at_v, s.dp_dv_at_t, s.dp_dv_at_s, s.ds_dt_at_v, s.ds_dp_at_t,
                           s.ds_dp_at_v, s.ds_dv_at_p, s.dh_dt_at_p, s.dh_dv_at_t, s.dh_dp_at_v,
                           s.joule_thomson, s.speed_of_sound, s.cp, s.cv,
                           s.isentropic_expansion};
  for (double f : fields) put(f);
  std::printf(" m%d u%d e%d", s.metastable ? 1 : 0, s.unstable ? 1 : 0,
              static_cast<int>(s.equation));
}

void put_saturation(const SaturatedStates& s) {
  std::printf(" sat%d", static_cast<int>(s.status));
  const double fields[] = {s.t, s.p, s.v_liquid, s.v_vapour, s.h_liquid, s.h_vapour, s.s_liquid,
                           s.s_vapour, s.u_liquid, s.u_vapour, s.dpdt};
  for (double f : fields) put(f);
}

// The fields added after the sweep's first form, written after a " |" at the end of each line,
// so that the earlier columns of two builds compare as before.
void put_state_added(const State& s) { put(s.du_dp_at_v); }

void put_saturation_added(const SaturatedStates& s) {
  const double fields[] = {s.dtdp,        s.dvdp_liquid, s.dvdp_vapour, s.dhdp_liquid,
                           s.dhdp_vapour, s.dsdp_liquid, s.dsdp_vapour, s.dudp_liquid,
                           s.dudp_vapour};
  for (double f : fields) put(f);
}

void put_result_added(const Result& r) {
  put_state_added(r.state);
  put_saturation_added(r.saturation);
}

void put_transport(const State& s) {
  const Transport t = transport(s);
  std::printf(" tr%d", static_cast<int>(t.status));
  put(t.viscosity);
  put(t.thermal_conductivity);
}

void put_result(const Result& r) {
  std::printf(" st%d n%d ms%d [%s]", static_cast<int>(r.status), r.evaluations,
              r.multiple_states ? 1 : 0, r.message.c_str());
  put_state(r.state);
  put(r.quality);
  put_saturation(r.saturation);
}

// The given values of a pair at a state (single-phase or a mixture's lever-rule values).
struct Given {
  double t, p, v, h, u, s, q;
};

void given_values(Pair pair, const Given& g, double& x1, double& x2) {
  switch (pair) {
    case Pair::pressure_energy: x1 = g.p; x2 = g.u; break;
    case Pair::pressure_entropy: x1 = g.p; x2 = g.s; break;
    case Pair::enthalpy_pressure: x1 = g.h; x2 = g.p; break;
    case Pair::pressure_temperature: x1 = g.p; x2 = g.t; break;
    case Pair::pressure_volume: x1 = g.p; x2 = g.v; break;
    case Pair::enthalpy_volume: x1 = g.h; x2 = g.v; break;
    case Pair::energy_volume: x1 = g.u; x2 = g.v; break;
    case Pair::temperature_enthalpy: x1 = g.t; x2 = g.h; break;
    case Pair::temperature_entropy: x1 = g.t; x2 = g.s; break;
    case Pair::temperature_energy: x1 = g.t; x2 = g.u; break;
    case Pair::volume_entropy: x1 = g.v; x2 = g.s; break;
    case Pair::enthalpy_entropy: x1 = g.h; x2 = g.s; break;
    case Pair::pressure_quality: x1 = g.p; x2 = g.q; break;
    case Pair::temperature_quality: x1 = g.t; x2 = g.q; break;
  }
}

long calls = 0;

void solve_every_way(Equation eq, const Given& g, Random& rnd) {
  for (int pi = 1; pi <= 14; ++pi) {
    const Pair pair = static_cast<Pair>(pi);
    double x1 = 0, x2 = 0;
    given_values(pair, g, x1, x2);
    for (int ph = 0; ph <= 2; ++ph) {
      const Phase phase = static_cast<Phase>(ph);
      // Estimate choices: none, the state itself, a perturbed one, a far one.
      const Estimates choices[] = {
          {},
          {g.t, g.v},
          {g.t + rnd.between(-20.0, 20.0), g.v * rnd.between(0.7, 1.4)},
          {rnd.between(0.0, 700.0), std::exp(rnd.between(std::log(8e-4), std::log(50.0)))},
      };
      int k = 0;
      for (const Estimates& est : choices) {
        const Result r = solve(eq, pair, x1, x2, phase, est);
        std::printf("solve e%d p%d f%d k%d", static_cast<int>(eq), pi, ph, k++);
        put(x1);
        put(x2);
        put_result(r);
        std::printf(" |");
        put_result_added(r);
        std::printf("\n");
        ++calls;
      }
    }
  }
}

void sweep_equation(Equation eq, int states, Random& rnd) {
  const EquationRange range = equation_range(eq);
  const CriticalPoint cp = equation_critical_point(eq);
  std::printf("critical e%d", static_cast<int>(eq));
  put(cp.t);
  put(cp.v);
  put(cp.p);
  std::printf("\n");
  const double t_low = eq == Equation::library    ? kTriplePointTemperature
                       : eq == Equation::iapws95 ? 0.01
                                                 : 3.819;
  for (int i = 0; i < states; ++i) {
    // A single-phase state across the range, sometimes at its edges.
    double t = rnd.between(t_low - 5.0, range.max_temperature + 10.0);
    if (i % 17 == 0) t = cp.t + rnd.between(-2.0, 2.0);
    const double v = std::exp(rnd.between(std::log(6e-4), std::log(200.0)));
    const State s = at(t, v, eq);
    std::printf("at e%d", static_cast<int>(eq));
    put(t);
    put(v);
    put_state(s);
    put_transport(s);
    std::printf(" |");
    put_state_added(s);
    std::printf("\n");
    ++calls;
    solve_every_way(eq, {s.temperature, s.pressure, s.volume, s.enthalpy, s.internal_energy,
                         s.entropy, rnd.uniform()},
                    rnd);
    // A mixture of the same equation's saturated states, and the saturation calls.
    const double ts = rnd.between(t_low, cp.t);
    const SaturatedStates sat = saturation_at_temperature(ts, eq);
    std::printf("satT e%d", static_cast<int>(eq));
    put(ts);
    put_saturation(sat);
    std::printf(" |");
    put_saturation_added(sat);
    std::printf("\n");
    const double ps = std::exp(rnd.between(std::log(500.0), std::log(cp.p * 1.01)));
    std::printf("satP e%d", static_cast<int>(eq));
    put(ps);
    const SaturatedStates sat_p = saturation_at_pressure(ps, eq);
    put_saturation(sat_p);
    std::printf(" |");
    put_saturation_added(sat_p);
    std::printf("\n");
    calls += 2;
    if (sat.status == SaturationStatus::ok) {
      double q = rnd.uniform();
      if (i % 5 == 0) q = (i % 10 == 0) ? 0.0 : 1.0;
      const auto mix = [q](double a, double b) { return a + q * (b - a); };
      solve_every_way(eq, {sat.t, sat.p, mix(sat.v_liquid, sat.v_vapour),
                           mix(sat.h_liquid, sat.h_vapour), mix(sat.u_liquid, sat.u_vapour),
                           mix(sat.s_liquid, sat.s_vapour), q},
                      rnd);
    }
    // Plain random given values, in and out of range.
    const Given raw{rnd.between(-300.0, 1300.0), std::exp(rnd.between(std::log(1e-3), std::log(2e9))),
                    std::exp(rnd.between(std::log(1e-4), std::log(1e4))), rnd.between(-1e6, 5e6),
                    rnd.between(-1e6, 5e6), rnd.between(-2e3, 1.2e4), rnd.between(-0.2, 1.2)};
    solve_every_way(eq, raw, rnd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int states = argc > 1 ? std::atoi(argv[1]) : 200;
  Random rnd;
  sweep_equation(Equation::library, states, rnd);
  sweep_equation(Equation::iapws2017, states, rnd);
  sweep_equation(Equation::iapws95, states, rnd);
  // Special values of every entry.
  const double specials[] = {NAN, INFINITY, -INFINITY, 0.0, -0.0, -273.15, 1e-300, 1e300};
  for (double a : specials)
    for (double b : specials)
      for (int e = 0; e <= 3; ++e) {
        const Equation eq = static_cast<Equation>(e);
        std::printf("special e%d", e);
        put(a);
        put(b);
        const State s = at(a, b, eq);
        const Result r = solve(eq, Pair::pressure_temperature, a, b);
        const SaturatedStates st = saturation_at_temperature(a, eq);
        const SaturatedStates sp = saturation_at_pressure(a, eq);
        put_state(s);
        put_result(r);
        put_saturation(st);
        put_saturation(sp);
        std::printf(" |");
        put_state_added(s);
        put_result_added(r);
        put_saturation_added(st);
        put_saturation_added(sp);
        std::printf("\n");
        calls += 4;
      }
  std::fprintf(stderr, "api_sweep: %ld calls\n", calls);
  return 0;
}
