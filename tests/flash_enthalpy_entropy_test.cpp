// The flash of enthalpy with entropy beyond the round trip (flash_roundtrip_test.cpp): the short
// ways it takes, on both equations. A vapour-side state comes from the march up the isentrope
// (from the saturated vapour, or from the dilute gas above the triple point's saturated vapour
// entropy) in a few evaluations where the walk in ln p took twenty to forty; a mixture from the
// saturation table's nodes or from the exact saturated state of the given entropy. A fast way
// that broke would still give the right state through the searches behind it, so the round trip
// alone would not see it: the evaluations are bounded here as well.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/by_equation.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Result;
using hwprops::Status;

class FlashEnthalpyEntropy : public ::testing::TestWithParam<Equation> {};

// Single-phase states set up by temperature and pressure, given back by their enthalpy and
// entropy: the same state, within the case's budget of evaluations (the walk along the isentrope
// took 20 to 60 for the vapour-side ones, 40 to 700 for the dense fluid of a liquid-side entropy
// above the critical temperature, whose iteration from the saturated liquid does not settle).
TEST_P(FlashEnthalpyEntropy, StatesUpTheIsentropeInFewEvaluations) {
  const Equation eq = GetParam();
  struct Case {
    double t, p;
    int budget;  // at most: the march up the isentrope and the polish, not the walk in ln p
    const char* what;
  };
  const Case cases[] = {
      {500.0, 30.0e6, 10, "dense supercritical fluid, a vapour-side entropy"},
      {300.0, 4.0e6, 10, "vapour near its saturated state"},
      {380.0, 22.5e6, 10, "supercritical, near the critical point"},
      {500.0, 1.0e3, 10, "dilute gas above the triple point's saturated vapour entropy"},
      {50.0, 700.0, 10, "cold dilute gas above that entropy"},
      {540.0, 2.0e4, 10, "hot vapour"},
      {450.0, 0.99e8, 22, "dense fluid of a liquid-side entropy, near the highest pressure"},
      {420.0, 6.0e7, 22, "dense fluid of a liquid-side entropy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result set = hwprops::solve(eq, Pair::pressure_temperature, c.p, c.t);
    ASSERT_EQ(set.status, Status::ok) << set.message;
    const hwprops::State& s = set.state;
    const Result r = hwprops::solve(eq, Pair::enthalpy_entropy, s.enthalpy, s.entropy);
    ASSERT_EQ(r.status, Status::ok) << r.message;
    EXPECT_NEAR(r.state.temperature, c.t, 1e-7);
    EXPECT_NEAR(r.state.volume, s.volume, 1e-9 * s.volume);
    EXPECT_LE(r.evaluations, c.budget) << "not by the march up the isentrope";
  }
}

// Mixtures of the equation's own saturated states: two_phase with their quality, whether the
// table's nodes bracket the temperature (a quality well inside) or the exact saturated state of
// the given entropy does (little liquid or little vapour, the temperature within a node interval
// of that state).
TEST_P(FlashEnthalpyEntropy, MixturesComeBackWithTheirQuality) {
  const Equation eq = GetParam();
  struct Case {
    double t, x;
  };
  const Case cases[] = {{150.0, 0.3},  {20.0, 0.5},    {300.0, 0.8},   {50.0, 0.9999},
                        {200.0, 1e-4}, {350.0, 0.999}, {360.0, 0.002}, {4.0, 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " C, quality " << c.x);
    const hwprops::SaturatedStates sat = hwprops::saturation_at_temperature(c.t, eq);
    ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok);
    const double h = sat.h_liquid + c.x * (sat.h_vapour - sat.h_liquid);
    const double s = sat.s_liquid + c.x * (sat.s_vapour - sat.s_liquid);
    const Result r = hwprops::solve(eq, Pair::enthalpy_entropy, h, s);
    ASSERT_EQ(r.status, Status::two_phase) << r.message;
    EXPECT_NEAR(r.quality, c.x, 1e-8);
    EXPECT_NEAR(r.state.temperature, c.t, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(BothEquations, FlashEnthalpyEntropy,
                         ::testing::Values(Equation::library, Equation::iapws2017));

}  // namespace
