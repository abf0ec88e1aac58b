// The state properties each program reports after a solve: which come from the given values
// and which from the free energy, pair by pair, in each program's own arrangement.
#include <gtest/gtest.h>
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../hwcalc/reported_state.h"
#include "../hwtables/reported_state.h"
#include "printed_reference.h"

namespace {

using hwprops::free_energy;
using hwprops::FreeEnergy;
using hwprops::StateProperties;

// The state each program reports after a solve of pair K. The solved point is taken a little off
// the given values, as a converged solve leaves it, so that a given value passed through is told
// apart from a computed one: the given values are the reference state to twelve digits (300 deg
// C, 0.05 m3/kg), the solved point sits 1e-9 K and 1e-12 relative away from it.
class ReportedState : public ::testing::Test {
 protected:
  static constexpr double kT = 300;
  static constexpr double kV = 0.05;
  static constexpr double kP = 4196985.38917;
  static constexpr double kU = 2534511.85186;
  static constexpr double kS = 5904.31150013;
  static constexpr double kH = 2744361.12131;
  const double t = kT + 1e-9;
  const double v = kV * (1 + 1e-12);
  const FreeEnergy z = free_energy(t, v);

  enum class From { kComputed, kX1, kX2 };
  struct Row {
    std::int32_t K;
    double X1, X2;
    From P, V, S, U, H;
  };

  // Reported values agree with the state to within what the twelve given digits carry.
  void expect_consistent(const StateProperties& s) const {
    EXPECT_EQ(s.T, t);
    EXPECT_EQ(s.A, z.Z);
    EXPECT_NEAR(s.P, kP, 1e-10 * kP);
    EXPECT_NEAR(s.V, kV, 1e-10 * kV);
    EXPECT_NEAR(s.S, kS, 1e-10 * kS);
    EXPECT_NEAR(s.U, kU, 1e-10 * kU);
    EXPECT_NEAR(s.H, kH, 1e-10 * kH);
  }

  static void expect_from(const char* what, double reported, From from, const Row& r) {
    if (from == From::kX1) {
      EXPECT_EQ(reported, r.X1) << what << " is the first given value";
    } else if (from == From::kX2) {
      EXPECT_EQ(reported, r.X2) << what << " is the second given value";
    } else {
      EXPECT_NE(reported, r.X1) << what;
      EXPECT_NE(reported, r.X2) << what;
    }
  }
};

TEST_F(ReportedState, TableProgramByPair) {
  using F = From;
  const Row rows[] = {
      {1, kP, kU, F::kX1, F::kComputed, F::kComputed, F::kX2, F::kComputed},
      {2, kP, kS, F::kX1, F::kComputed, F::kX2, F::kComputed, F::kComputed},
      {3, kH, kP, F::kX2, F::kComputed, F::kComputed, F::kComputed, F::kX1},
      {4, kP, kT, F::kX1, F::kComputed, F::kComputed, F::kComputed, F::kComputed},
      {5, kP, kV, F::kX1, F::kX2, F::kComputed, F::kComputed, F::kComputed},
      {6, kH, kV, F::kComputed, F::kX2, F::kComputed, F::kComputed, F::kX1},
      {7, kU, kV, F::kComputed, F::kX2, F::kComputed, F::kX1, F::kComputed},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("K = " + std::to_string(r.K));
    const StateProperties s = hwtables::tables_state(r.K, r.X1, r.X2, t, v, z);
    expect_consistent(s);
    expect_from("P", s.P, r.P, r);
    expect_from("V", s.V, r.V, r);
    expect_from("S", s.S, r.S, r);
    expect_from("U", s.U, r.U, r);
    expect_from("H", s.H, r.H, r);
  }
}

TEST_F(ReportedState, CalculatorByPair) {
  using F = From;
  const Row rows[] = {
      {1, kP, kU, F::kComputed, F::kComputed, F::kComputed, F::kX2, F::kComputed},
      {2, kP, kS, F::kComputed, F::kComputed, F::kComputed, F::kComputed, F::kComputed},
      {3, kH, kP, F::kComputed, F::kComputed, F::kComputed, F::kComputed, F::kX1},
      {4, kP, kT, F::kComputed, F::kComputed, F::kComputed, F::kComputed, F::kComputed},
      {5, kP, kV, F::kComputed, F::kComputed, F::kComputed, F::kComputed, F::kComputed},
      {6, kH, kV, F::kComputed, F::kComputed, F::kComputed, F::kComputed, F::kX1},
      {7, kU, kV, F::kComputed, F::kComputed, F::kComputed, F::kX1, F::kComputed},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("K = " + std::to_string(r.K));
    const StateProperties s = hwcalc::calculator_state(r.K, r.X1, r.X2, t, v, z);
    expect_consistent(s);
    // The calculator always reports the solved point and the pressure and entropy of the free
    // energy.
    EXPECT_EQ(s.V, v);
    EXPECT_EQ(s.P, -z.Z2);
    EXPECT_EQ(s.S, -z.Z1);
    expect_from("U", s.U, r.U, r);
    expect_from("H", s.H, r.H, r);
  }
}

// For the pair P & T both programs form U (and with it H) from the given temperature, not the
// solved one: one kelvin more in the given value raises U and H by S times one kelvin.
TEST_F(ReportedState, PairPTUsesTheGivenTemperature) {
  const double S = -z.Z1;
  for (const bool tables : {true, false}) {
    SCOPED_TRACE(tables ? "hwtables" : "hwcalc");
    const auto state = tables ? hwtables::tables_state : hwcalc::calculator_state;
    const StateProperties s0 = state(4, kP, kT, t, v, z);
    const StateProperties s1 = state(4, kP, kT + 1, t, v, z);
    EXPECT_NEAR(s1.U - s0.U, S, 1e-9 * S);
    EXPECT_NEAR(s1.H - s0.H, S, 1e-9 * S);
  }
}

// The table program sends every selector outside 1 to 6 to the (U, V) pair.
TEST_F(ReportedState, TableProgramTreatsOtherSelectorsAsUV) {
  const StateProperties uv = hwtables::tables_state(7, kU, kV, t, v, z);
  for (const std::int32_t K : {0, 8, -1, 100, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(K);
    const StateProperties s = hwtables::tables_state(K, kU, kV, t, v, z);
    EXPECT_EQ(s.P, uv.P);
    EXPECT_EQ(s.V, uv.V);
    EXPECT_EQ(s.S, uv.S);
    EXPECT_EQ(s.U, uv.U);
    EXPECT_EQ(s.H, uv.H);
  }
}

}  // namespace
