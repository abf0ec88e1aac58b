// The range rule for states at or below zero pressure. A stretched liquid is at best metastable:
// the stable phase there is the vapour (or, below the triple point, the solid), and below 3.82 C
// the equation has no saturation line to say so. Only the forced liquid (L = 100, Phase::liquid)
// takes one; the stable demand (L other than 100 and 200, Phase::automatic) and the forced vapour
// never do.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/by_equation.h>
#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>
#include <hwprops/phase_equilibrium.h>

#include <cstdint>
#include <string>

#include "check/root_check.h"

namespace {

using hwprops::PhaseDemand;
using hwprops::RootVerdict;

// Stretched liquids below the triple point (no saturation to compare with) and above it.
TEST(RangeRule, StretchedLiquidIsNeverTheStablePhase) {
  struct Case {
    double t, p;
  };
  for (const Case c : {Case{3.8, -1.0e5}, Case{0.0, -5.0e6}, Case{25.0, -1.0e6}}) {
    SCOPED_TRACE(c.t);
    const double v = hwprops::volume_on_branch(c.t, c.p, hwprops::Branch::liquid);
    ASSERT_TRUE(v > 0.0);
    const hwprops::FreeEnergy z = hwprops::free_energy(c.t, v);
    ASSERT_NEAR(-z.Z2, c.p, 1e-6 * -c.p);
    EXPECT_EQ(hwprops::check_root(c.t, v, &z, PhaseDemand::stable).verdict,
              RootVerdict::metastable);
    EXPECT_EQ(hwprops::check_root(c.t, v, &z, PhaseDemand::liquid).verdict, RootVerdict::valid);
    EXPECT_EQ(hwprops::check_root(c.t, v, &z, PhaseDemand::vapour).verdict,
              RootVerdict::wrong_branch);
  }
}

// The table program's set "1 0 -1E5 0 0 0" (pressure -0.1 MPa, energy 0) was once accepted as a
// liquid at 3.8 C: now the pair routine finds no state (the report, L = 1001). With L = 100 it
// returns that stretched liquid, whose pressure and energy are the given ones.
TEST(RangeRule, PairRoutineAcceptsAStretchedLiquidOnlyWhenForced) {
  const double P = -1.0e5;
  const double U = 0.0;
  double VO1 = 0.0, VO2 = 0.0, Z = 0.0, Z1 = 0.0, Z2 = 0.0, Z11 = 0.0, Z12 = 0.0, Z22 = 0.0;
  std::int32_t L = 0;
  testing::internal::CaptureStdout();
  ZEPPU1(P, U, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_EQ(L, 1001);
  EXPECT_NE(report.find("NO CONVERGENCE"), std::string::npos);

  VO1 = VO2 = 0.0;
  L = 100;
  ZEPPU1(P, U, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
  ASSERT_LT(L, 1001);
  EXPECT_NEAR(VO1, 3.8041, 1e-3);
  EXPECT_NEAR(-Z2, P, 1e-6 * -P);
  EXPECT_NEAR(Z - Z1 * (VO1 + 273.15), U, 1e-3);
}

// The interface refuses a given pressure at or below zero before any iteration.
TEST(RangeRule, InterfaceRefusesGivenPressuresAtOrBelowZero) {
  for (const double p : {0.0, -1.0e5}) {
    const hwprops::Result r =
        hwprops::solve(hwprops::Pair::pressure_energy, p, 0.0, hwprops::Phase::liquid);
    EXPECT_EQ(r.status, hwprops::Status::out_of_range);
    EXPECT_NE(r.message.find("the pressure"), std::string::npos) << r.message;
    EXPECT_EQ(r.evaluations, 0);
  }
}

}  // namespace

// The dilute end of the range, on both equations: every pressure pair solves the ideal gas down
// to the lowest solved pressure (its temperature back to 1e-9 K from the pressure-temperature
// state), and a given pressure below it is out_of_range at once with the floor named, where it
// once ended on no_convergence after a search that could not meet the underflowing pressure.
TEST(RangeRule, DilutePressuresSolvedDownToTheFloorAndRefusedBelowIt) {
  using hwprops::Equation;
  using hwprops::Pair;
  for (const Equation eq : {Equation::library, Equation::iapws2017}) {
    for (const double t : {4.0, 25.0, 300.0, 540.0}) {
      const hwprops::Result pt = hwprops::solve(eq, Pair::pressure_temperature, hwprops::kMinPressure, t);
      ASSERT_EQ(pt.status, hwprops::Status::ok) << pt.message;
      const hwprops::State& s = pt.state;
      const struct {
        Pair pair;
        double x1, x2;
      } cases[] = {{Pair::pressure_energy, hwprops::kMinPressure, s.internal_energy},
                   {Pair::pressure_entropy, hwprops::kMinPressure, s.entropy},
                   {Pair::enthalpy_pressure, s.enthalpy, hwprops::kMinPressure},
                   {Pair::pressure_volume, hwprops::kMinPressure, s.volume}};
      for (const auto& c : cases) {
        const hwprops::Result r = hwprops::solve(eq, c.pair, c.x1, c.x2);
        ASSERT_EQ(r.status, hwprops::Status::ok) << r.message;
        EXPECT_NEAR(r.state.temperature, t, 1e-9);
      }
    }
    for (const double p : {0.99e-60, 1e-100, 1e-300, 4.9e-324}) {
      for (const Pair pair : {Pair::pressure_temperature, Pair::pressure_entropy, Pair::pressure_quality}) {
        const double x2 = pair == Pair::pressure_quality ? 0.5 : 25.0;
        const hwprops::Result r = hwprops::solve(eq, pair, p, x2);
        EXPECT_EQ(r.status, hwprops::Status::out_of_range) << p;
        EXPECT_NE(r.message.find("is below 1e-60 Pa, the lowest solved"), std::string::npos)
            << r.message;
        EXPECT_EQ(r.evaluations, 0);
      }
    }
  }
}
