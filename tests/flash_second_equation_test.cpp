// The flash is written once for any equation of state: here it is instantiated for the IAPWS-2017
// equation through a policy of its own, with a plain check (a stable state is mechanically and
// thermally stable, and below the critical temperature outside the equation's saturated
// volumes), and states of that equation come back through every pair. The pressure of each state
// is set up by the flash's pressure-temperature solve and checked against the equation's own
// pressure there, so the round trip rests on the 2017 free energy alone.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/relations.h>

#include <cmath>
#include <string>
#include <tuple>

#include "flash/flash_solve.h"
#include "iapws2017/iapws2017.h"

namespace {

using hwprops::FreeEnergy;
using hwprops::Pair;
using hwprops::PhaseDemand;
using hwprops::RootVerdict;
using hwprops::SaturatedStates;
using hwprops::SaturationStatus;
namespace flash = hwprops::flash;
namespace eq = hwprops::iapws2017;

struct Iapws2017Policy {
  static FreeEnergy free_energy(double t, double v) noexcept { return eq::free_energy(t, v); }
  static SaturatedStates saturation_at_temperature(double t) {
    return eq::saturation_at_temperature(t);
  }
  static SaturatedStates saturation_at_pressure(double p) { return eq::saturation_at_pressure(p); }
  static hwprops::CriticalPoint critical_point() { return eq::critical_point(); }
  static double triple_point_temperature() noexcept { return eq::kTriplePointT - eq::kTZero; }
  static double gas_constant() noexcept { return eq::kR; }
  // The library's range, cut at the 2017 equation's upper temperature (825 K).
  static flash::Range range() noexcept { return {3.82, eq::kTmax - eq::kTZero, 1.0e8}; }
  static RootVerdict check(double t, double v, const FreeEnergy& z, PhaseDemand) {
    if (!(z.Z22 > 0.0 && z.Z11 < 0.0)) return RootVerdict::unstable;
    if (t >= eq::critical_point().t) return RootVerdict::valid;
    const SaturatedStates s = eq::saturation_at_temperature(t);
    if (s.status != SaturationStatus::ok) return RootVerdict::valid;  // below the triple point
    const double margin = 1e-6;
    if (v <= s.v_liquid * (1.0 + margin) || v >= s.v_vapour * (1.0 - margin)) {
      return RootVerdict::valid;
    }
    return RootVerdict::metastable;
  }
};
static_assert(flash::EquationOfState<Iapws2017Policy>);

flash::Outcome flash_2017(Pair pair, double x1, double x2) {
  return flash::detail::flash<Iapws2017Policy>({pair, x1, x2, hwprops::Phase::automatic, {}});
}

TEST(FlashSecondEquation, StatesOfThe2017EquationThroughEveryPair) {
  const double temperatures[] = {10.0, 100.0, 250.0, 360.0, 400.0, 540.0};
  const double pressures[] = {2.0e3, 1.0e5, 3.0e6, 2.5e7, 9.0e7};
  int states = 0;
  for (const double t : temperatures) {
    for (const double p : pressures) {
      SCOPED_TRACE("t " + std::to_string(t) + " p " + std::to_string(p));
      const flash::Outcome pt = flash_2017(Pair::pressure_temperature, p, t);
      ASSERT_EQ(pt.kind, flash::Kind::single_phase) << pt.reason;
      const FreeEnergy z = eq::free_energy(t, pt.v);
      // To 1e-9, or the 1e-4 Pa to which a liquid's pressure is resolved.
      ASSERT_NEAR(-z.Z2, p, 1e-9 * p + 1e-4);
      const hwprops::Relations r = hwprops::relations(t, pt.v, z);
      const double v = pt.v;
      const hwprops::StateProperties& s = r.state;
      struct Given {
        Pair pair;
        double x1, x2;
      };
      const Given givens[] = {
          {Pair::pressure_energy, s.P, s.U},     {Pair::pressure_entropy, s.P, s.S},
          {Pair::enthalpy_pressure, s.H, s.P},   {Pair::pressure_volume, s.P, v},
          {Pair::enthalpy_volume, s.H, v},       {Pair::energy_volume, s.U, v},
          {Pair::temperature_entropy, t, s.S},   {Pair::volume_entropy, v, s.S},
          {Pair::enthalpy_entropy, s.H, s.S},
      };
      for (const Given& g : givens) {
        SCOPED_TRACE(static_cast<int>(g.pair));
        const flash::Outcome o = flash_2017(g.pair, g.x1, g.x2);
        // Near the liquid's density maximum another state has the same values (the flash's
        // documented choice then is the other one): flagged, and not this test's subject.
        if (o.multiple_states && o.kind != flash::Kind::no_convergence) continue;
        ASSERT_EQ(o.kind, flash::Kind::single_phase) << o.reason;
        EXPECT_NEAR(o.t, t, 1e-7);
        EXPECT_NEAR(o.v, v, 1e-9 * v);
      }
      ++states;
    }
  }
  EXPECT_EQ(states, 30);
}

// A mixture of the 2017 equation's saturated states comes back two-phase with its quality.
TEST(FlashSecondEquation, MixturesOfThe2017Equation) {
  for (const double t : {50.0, 200.0, 330.0}) {
    const SaturatedStates sat = eq::saturation_at_temperature(t);
    ASSERT_EQ(sat.status, SaturationStatus::ok);
    const double x = 0.35;
    const double h = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid);
    const double v = sat.v_liquid + x * (sat.v_vapour - sat.v_liquid);
    for (const auto& [pair, x1, x2] :
         {std::tuple{Pair::enthalpy_pressure, h, sat.p}, std::tuple{Pair::enthalpy_volume, h, v},
          std::tuple{Pair::temperature_quality, t, x}}) {
      SCOPED_TRACE(static_cast<int>(pair));
      const flash::Outcome o = flash_2017(pair, x1, x2);
      ASSERT_EQ(o.kind, flash::Kind::two_phase) << o.reason;
      EXPECT_NEAR(o.quality, x, 1e-8);
      EXPECT_NEAR(o.sat.t, t, 1e-6);
    }
  }
}

}  // namespace
