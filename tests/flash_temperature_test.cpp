// The temperature pairs without estimates (temperature with enthalpy, entropy or energy): the
// search along the isotherm tells the one state of a branch, and the absence of a second one,
// from the ends of the branch where it can, and walks the branch's pieces where it cannot. Both
// ways must give the same state and the same flag; the short way must be the one taken where
// nothing stands in its way.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/by_equation.h>

#include <cmath>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Result;
using hwprops::Status;

double given_value(Pair pair, const hwprops::State& s) {
  if (pair == Pair::temperature_enthalpy) return s.enthalpy;
  if (pair == Pair::temperature_entropy) return s.entropy;
  return s.internal_energy;
}

struct Case {
  Equation eq;
  Pair pair;
  double t, p;  // the state whose value is given, stable at (t, p)
  Status status;
  bool flagged;
};

// Where the value along the isotherm comes back to the given one at a higher pressure inside the
// range, the state of lower pressure is returned with the flag; where it does so only beyond the
// highest pressure, or not at all, without.
TEST(FlashTemperaturePairs, SecondStatesOnTheIsothermAreFlagged) {
  const Case cases[] = {
      // The supercritical enthalpy falls with pressure, then rises again in the dense fluid: on
      // the 2017 equation it is met again below 1200 MPa, on the library's not below 100 MPa.
      {Equation::iapws2017, Pair::temperature_enthalpy, 450.0, 40.8e6, Status::ok, true},
      {Equation::iapws2017, Pair::temperature_enthalpy, 450.0, 20.0e6, Status::ok, false},
      {Equation::library, Pair::temperature_enthalpy, 500.0, 30.0e6, Status::ok, false},
      // The compressed liquid's enthalpy near its critical temperature does the same.
      {Equation::iapws2017, Pair::temperature_enthalpy, 300.0, 9.0e6, Status::ok, true},
      // Below the density maximum the liquid's entropy and energy rise with pressure, above the
      // saturated liquid's: a wet mixture at the same temperature has them, and comes back.
      {Equation::library, Pair::temperature_entropy, 5.0, 20.0e6, Status::two_phase, true},
      {Equation::library, Pair::temperature_energy, 5.0, 1.0e6, Status::two_phase, true},
      {Equation::iapws2017, Pair::temperature_entropy, 5.0, 1.0e6, Status::two_phase, true},
      // A mixture's enthalpy met by the compressed liquid (the library's bench state).
      {Equation::library, Pair::temperature_enthalpy, 250.0, 25.0e6, Status::two_phase, true},
      // No second state.
      {Equation::library, Pair::temperature_entropy, 250.0, 25.0e6, Status::ok, false},
      {Equation::library, Pair::temperature_energy, 500.0, 30.0e6, Status::ok, false},
      {Equation::iapws2017, Pair::temperature_energy, 500.0, 30.0e6, Status::ok, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "equation " << static_cast<int>(c.eq) << " pair " << static_cast<int>(c.pair)
                 << " at " << c.t << " C, " << c.p << " Pa");
    const Result state = hwprops::solve(c.eq, Pair::pressure_temperature, c.p, c.t);
    ASSERT_EQ(state.status, Status::ok) << state.message;
    const double x2 = given_value(c.pair, state.state);
    const Result r = hwprops::solve(c.eq, c.pair, c.t, x2);
    ASSERT_EQ(r.status, c.status) << r.message;
    EXPECT_EQ(r.multiple_states, c.flagged);
    EXPECT_NEAR(given_value(c.pair, r.state), x2, 1e-8 * std::fabs(x2) + 1e-6);
    if (c.status == Status::ok) {
      EXPECT_NEAR(r.state.pressure, c.p, 1e-7 * c.p);
    } else {
      EXPECT_LT(r.state.pressure, c.p);
    }
  }
}

// The states of one phase that have no second state are found from the ends of their branch: a
// few evaluations more than the Newton iteration from good estimates, not a walk along the
// pieces (which costs two to four times as many).
TEST(FlashTemperaturePairs, OnePhaseStatesCostFewEvaluations) {
  struct Budget {
    Equation eq;
    double t, p;
  };
  const Budget states[] = {
      {Equation::library, 250.0, 25.0e6},    // compressed liquid
      {Equation::library, 300.0, 4.0e6},     // vapour
      {Equation::library, 500.0, 30.0e6},    // supercritical
      {Equation::library, 700.0, 90.0e6},    // dense supercritical, near the highest pressure
      {Equation::iapws2017, 250.0, 25.0e6},  // compressed liquid
      {Equation::iapws2017, 500.0, 30.0e6},  // supercritical
  };
  // Found from the ends of the branch: the single root between them and its polish, not the
  // walk along the pieces.
  constexpr std::int32_t kFromTheBranchEnds = 9;
  for (const Budget& b : states) {
    const Result state = hwprops::solve(b.eq, Pair::pressure_temperature, b.p, b.t);
    ASSERT_EQ(state.status, Status::ok) << state.message;
    for (const Pair pair :
         {Pair::temperature_enthalpy, Pair::temperature_entropy, Pair::temperature_energy}) {
      const Result r = hwprops::solve(b.eq, pair, b.t, given_value(pair, state.state));
      SCOPED_TRACE(testing::Message()
                   << "equation " << static_cast<int>(b.eq) << " pair " << static_cast<int>(pair)
                   << " at " << b.t << " C, " << b.p << " Pa");
      if (r.status != Status::ok) continue;  // a mixture's enthalpy: the flagged mixture
      EXPECT_FALSE(r.multiple_states);
      EXPECT_NEAR(r.state.pressure, b.p, 1e-7 * b.p);
      EXPECT_LE(r.evaluations, kFromTheBranchEnds) << "not found from the ends of the branch";
    }
  }
}

}  // namespace
