// The flash of the fixed-volume pairs (pressure, enthalpy, energy or entropy with the volume):
// what a solve without estimates costs, and that its short ways decide as the full search along
// the isochore does at the ends of that search: the top of the range, and the saturated mixtures
// along the whole line. Both equations of state.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/by_equation.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Result;
using hwprops::Status;

constexpr Pair kVolumePairs[] = {Pair::pressure_volume, Pair::enthalpy_volume,
                                 Pair::energy_volume, Pair::volume_entropy};

struct Given {
  double x1, x2;
};

Given given_of(Pair pair, const hwprops::State& s) {
  switch (pair) {
    case Pair::pressure_volume: return {s.pressure, s.volume};
    case Pair::enthalpy_volume: return {s.enthalpy, s.volume};
    case Pair::energy_volume: return {s.internal_energy, s.volume};
    case Pair::volume_entropy: return {s.volume, s.entropy};
    default: break;
  }
  return {NAN, NAN};
}

// The value of the pair other than the volume, moved by the relative amount by.
Given moved(Pair pair, Given g, double by) {
  if (pair == Pair::volume_entropy) {
    g.x2 *= 1.0 + by;
  } else {
    g.x1 *= 1.0 + by;
  }
  return g;
}

class FlashVolumePairs : public ::testing::TestWithParam<Equation> {};

// A liquid, a vapour and a supercritical state (those of the flash benchmark): each pair comes
// back at the state in a few free-energy evaluations, Newton steps up the isochore from the
// dome's edge and the polish, not a bracket over the whole isochore up to the top of the range.
TEST_P(FlashVolumePairs, SinglePhaseStatesInAFewEvaluations) {
  const Equation eq = GetParam();
  struct Case {
    const char* what;
    hwprops::State state;
  };
  const Case cases[] = {
      {"liquid", hwprops::solve(eq, Pair::pressure_temperature, 25.0e6, 250.0).state},
      {"vapour", hwprops::at(300.0, 0.05, eq)},
      {"supercritical", hwprops::solve(eq, Pair::pressure_temperature, 30.0e6, 500.0).state},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(std::isfinite(c.state.volume)) << c.what;
    for (const Pair pair : kVolumePairs) {
      SCOPED_TRACE(std::string(c.what) + " through pair " + std::to_string(static_cast<int>(pair)));
      const Given g = given_of(pair, c.state);
      const Result r = hwprops::solve(eq, pair, g.x1, g.x2);
      ASSERT_EQ(r.status, Status::ok) << r.message;
      EXPECT_FALSE(r.multiple_states);
      EXPECT_NEAR(r.state.temperature, c.state.temperature, 1e-7);
      EXPECT_NEAR(r.state.volume, c.state.volume, 1e-9 * c.state.volume);
      // Newton steps up the isochore and the polish, not a bracket over the whole isochore.
      constexpr std::int32_t kStepsUpTheIsochore = 8;
      EXPECT_LE(r.evaluations, kStepsUpTheIsochore) << "not by the steps up the isochore";
    }
  }
}

// At the top of the range: the top's own values come back there, values a little below it come
// back just below it, and values a little above it are out of range with the search's message,
// however the Newton steps up the isochore approach the top.
TEST_P(FlashVolumePairs, TheTopOfTheRangeDecidesAsTheSearch) {
  const Equation eq = GetParam();
  const hwprops::EquationRange range = hwprops::equation_range(eq);
  char top[64];
  std::snprintf(top, sizeof top, "above that at %.6g C on the given volume",
                range.max_temperature);
  for (const double v : {0.006, 0.05, 5.0}) {
    const hwprops::State s = hwprops::at(range.max_temperature, v, eq);
    ASSERT_LT(s.pressure, range.max_pressure);
    for (const Pair pair : kVolumePairs) {
      SCOPED_TRACE("v " + std::to_string(v) + " pair " + std::to_string(static_cast<int>(pair)));
      const Given at_top = given_of(pair, s);
      const Result r = hwprops::solve(eq, pair, at_top.x1, at_top.x2);
      ASSERT_EQ(r.status, Status::ok) << r.message;
      EXPECT_NEAR(r.state.temperature, range.max_temperature, 1e-7);
      for (const double by : {-1e-5, -1e-7}) {
        const Given g = moved(pair, at_top, by);
        const Result below = hwprops::solve(eq, pair, g.x1, g.x2);
        ASSERT_EQ(below.status, Status::ok) << below.message;
        EXPECT_LT(below.state.temperature, range.max_temperature);
        EXPECT_NEAR(below.state.volume, v, 1e-9 * v);
      }
      for (const double by : {1e-7, 1e-3}) {
        const Given g = moved(pair, at_top, by);
        const Result above = hwprops::solve(eq, pair, g.x1, g.x2);
        EXPECT_EQ(above.status, Status::out_of_range) << above.message;
        EXPECT_NE(above.message.find(top), std::string::npos) << above.message;
      }
    }
  }
}

// Mixtures through volume and entropy all along the saturation line, spaced evenly in
// sqrt(t_c - t) (in which the line is smooth up to the critical point) and finely enough that
// every interval of the flash's saturation table holds several, the triple point's and the
// intervals next to the critical point included: each comes back two_phase at its temperature
// with its quality.
TEST_P(FlashVolumePairs, MixturesAllAlongTheLine) {
  const Equation eq = GetParam();
  const hwprops::CriticalPoint cp = hwprops::equation_critical_point(eq);
  // From the triple point (the 2017 equation's, 3.819 C, lies just below) to 0.05 K from the
  // critical point.
  const double t_min = 3.82;
  const double w_min = std::sqrt(0.05 / (cp.t - t_min));
  constexpr int kSteps = 1000;
  int failures = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double w = w_min + (1.0 - w_min) * i / kSteps;
    const double t = std::fmax(t_min, cp.t - w * w * (cp.t - t_min));
    const hwprops::SaturatedStates sat = hwprops::saturation_at_temperature(t, eq);
    ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok) << t;
    const double x = 0.05 + 0.9 * ((i * 7) % 11) / 10.0;
    const double v = sat.v_liquid + x * (sat.v_vapour - sat.v_liquid);
    const double s = sat.s_liquid + x * (sat.s_vapour - sat.s_liquid);
    const Result r = hwprops::solve(eq, Pair::volume_entropy, v, s);
    // Near the critical point the saturated states themselves settle only to about 1e-9.
    const double tolerance = t > cp.t - 2.0 ? 1e-6 : 1e-8;
    if (r.status != Status::two_phase || !(std::fabs(r.quality - x) <= tolerance) ||
        !(std::fabs(r.state.temperature - t) <= 1e-6)) {
      if (++failures <= 10) {
        ADD_FAILURE() << "at " << t << " C, quality " << x << ": status "
                      << static_cast<int>(r.status) << ", " << r.state.temperature << " C, quality "
                      << r.quality << " " << r.message;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(BothEquations, FlashVolumePairs,
                         ::testing::Values(Equation::library, Equation::iapws2017),
                         [](const ::testing::TestParamInfo<Equation>& info) {
                           return info.param == Equation::library ? "library" : "iapws2017";
                         });

}  // namespace
