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

// The mixtures of the whole line, from the triple point to 1 K below the critical point, at
// qualities from 1e-4 to 0.9999: the temperature as close as the method's stopping rule takes it,
// and everywhere the mixture rebuilt from the returned saturated states and quality is the given
// one. The iteration stops at a Newton step below 1e-10 K or where the mixture's enthalpy meets
// the given one to 1e-15 of the saturated enthalpies; with the given values' own rounding and the
// saturation's, that leaves the temperature within about 1e-9 K down to a quality of 1e-3
// (1.2e-9 K measured at worst there, 1.1e-10 K from a quality of 0.1). At a quality of 1e-4 the
// mixture's enthalpy changes by only about 1 J/kg a kelvin at the cold end, so the saturated
// states' own rounding (about 1.5e-14 of h) leaves the temperature 1e-8 K or so off (1.0e-8 K
// measured at worst on the library's equation, 1.9e-9 K on the 2017 one): that case's bound is
// set from the measurement; with the old stop at 1e-14 it was 2.8e-8 K. The rebuilt enthalpy and entropy are compared
// relative to the larger of the two saturated values, the scale their rounding has.
TEST_P(FlashEnthalpyEntropy, MixturesAlongTheWholeLineSettleWhereTheMethodStops) {
  const Equation eq = GetParam();
  struct Quality {
    double x, t_tolerance;
  };
  const Quality qualities[] = {{1e-4, 1.2e-8}, {1e-3, 2e-9}, {1e-2, 2e-9},  {0.1, 2e-9},
                               {0.5, 2e-9},  {0.9, 2e-9},  {0.99, 2e-9},  {0.999, 2e-9},
                               {0.9999, 2e-9}};
  const double t_first = hwprops::kTriplePointTemperature;
  const double t_last = hwprops::equation_critical_point(eq).t - 1.0;
  constexpr int kSteps = 200;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = t_first + (t_last - t_first) * i / kSteps;
    const hwprops::SaturatedStates sat = hwprops::saturation_at_temperature(t, eq);
    ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok) << t;
    for (const Quality& q : qualities) {
      SCOPED_TRACE(testing::Message() << t << " C, quality " << q.x);
      const double h = sat.h_liquid + q.x * (sat.h_vapour - sat.h_liquid);
      const double s = sat.s_liquid + q.x * (sat.s_vapour - sat.s_liquid);
      const Result r = hwprops::solve(eq, Pair::enthalpy_entropy, h, s);
      ASSERT_EQ(r.status, Status::two_phase) << r.message;
      EXPECT_NEAR(r.state.temperature, t, q.t_tolerance);
      const hwprops::SaturatedStates& m = r.saturation;
      const double x = r.quality;
      const double h_scale = std::fmax(std::fabs(m.h_liquid), std::fabs(m.h_vapour));
      const double s_scale = std::fmax(std::fabs(m.s_liquid), std::fabs(m.s_vapour));
      EXPECT_NEAR(m.h_liquid + x * (m.h_vapour - m.h_liquid), h, 1e-12 * h_scale);
      EXPECT_NEAR(m.s_liquid + x * (m.s_vapour - m.s_liquid), s, 1e-12 * s_scale);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothEquations, FlashEnthalpyEntropy,
                         ::testing::Values(Equation::library, Equation::iapws2017));

}  // namespace
