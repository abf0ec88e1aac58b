// The Newton driver: its core driven on a local solver state record with a fake free energy, a
// fake starting-estimate step and a recording report, so that every evaluation, estimate and
// report is seen; then NEWTON itself on the global SOLVST with ZEPFE1 and ZEPES1, and the bytes of
// the no-convergence report on the console.
#include <gtest/gtest.h>
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>
#include "solver/newton_core.h"
#include "legacy_reports.h"
#include <recordio/recordio.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using hwprops::FreeEnergy;
using hwprops::NewtonVariables;
using hwprops::NoConvergenceReport;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values that no step of the driver produces, to see whether a variable was written.
constexpr double kSentinelVO1 = -777.0;
constexpr double kSentinelVO2 = -888.0;

// Equal as doubles, or both NaN.
bool same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

struct Point {
  double t, v;
};

struct EstimateCall {
  double VI1, VI2, TNEW;
  std::int32_t L;
};

// Everything the core calls, recorded. The fake free energy returns the evaluation number in Z
// and the point in Z1 and Z2, so the values the driver hands back name their evaluation.
struct Probe {
  std::vector<Point> evaluations;
  std::vector<EstimateCall> estimates;
  std::vector<NoConvergenceReport> reports;
  double estimate_volume = 0.02;  // what the fake estimate step writes into VNEW

  auto evaluate() {
    return [this](double t, double v) {
      evaluations.push_back({t, v});
      return FreeEnergy{static_cast<double>(evaluations.size()), t, v, 11.0, 12.0, 22.0};
    };
  }
  auto estimate() {
    return [this](hwprops::SolverRecord& s, double VI1, double VI2, std::int32_t L) {
      estimates.push_back({VI1, VI2, s.TNEW, L});
      s.VNEW = estimate_volume;
    };
  }
  auto report() {
    return [this](const NoConvergenceReport& r) { reports.push_back(r); };
  }

  void start(hwprops::SolverRecord& s, NewtonVariables& n) {
    hwprops::newton_start(s, n, evaluate(), estimate(), report());
  }
  void step(hwprops::SolverRecord& s, NewtonVariables& n) {
    hwprops::newton_step(s, n, evaluate(), report());
  }
};

NewtonVariables variables(double VI1, double VI2, std::int32_t L) {
  return NewtonVariables{VI1, VI2, kSentinelVO1, kSentinelVO2, {1, 2, 3, 4, 5, 6}, L, -5};
}

// The solver's part of a step: residuals and Jacobian rows (DF1DT, DF1DV) and (DF2DT, DF2DV).
template <class Record>
void set_equations(Record& s, double F1, double F2, double DF1DT, double DF1DV, double DF2DT,
                   double DF2DV) {
  s.F1 = F1;
  s.F2 = F2;
  s.DF1DT = DF1DT;
  s.DF1DV = DF1DV;
  s.DF2DT = DF2DT;
  s.DF2DV = DF2DV;
}

void expect_report(const NoConvergenceReport& r, const NoConvergenceReport& want) {
  EXPECT_EQ(r.L, want.L);
  EXPECT_TRUE(same(r.VI1, want.VI1)) << r.VI1;
  EXPECT_TRUE(same(r.VI2, want.VI2)) << r.VI2;
  EXPECT_TRUE(same(r.VO1, want.VO1)) << r.VO1;
  EXPECT_TRUE(same(r.VO2, want.VO2)) << r.VO2;
  EXPECT_TRUE(same(r.TNEW, want.TNEW)) << r.TNEW << " want " << want.TNEW;
  EXPECT_TRUE(same(r.VNEW, want.VNEW)) << r.VNEW << " want " << want.VNEW;
}

void expect_no_free_energy(const FreeEnergy& z) {
  EXPECT_TRUE(std::isnan(z.Z));
  EXPECT_TRUE(std::isnan(z.Z1));
  EXPECT_TRUE(std::isnan(z.Z2));
  EXPECT_TRUE(std::isnan(z.Z11));
  EXPECT_TRUE(std::isnan(z.Z12));
  EXPECT_TRUE(std::isnan(z.Z22));
}

// ---------------------------------------------------------------------------------------------
// Start phase

TEST(NewtonStart, EvaluatesOnceAtTheStartPointAndCountsTwoWhateverLHeld) {
  const std::int32_t entries[] = {0,
                                  100,
                                  200,
                                  -7,
                                  1000,
                                  1001,
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()};
  for (const std::int32_t L : entries) {
    SCOPED_TRACE("L on entry " + std::to_string(L));
    Probe probe;
    hwprops::SolverRecord s{};
    s.TNEW = 300.0;
    s.VNEW = 0.05;
    NewtonVariables n = variables(1.0e6, 2.0e6, L);
    probe.start(s, n);
    ASSERT_EQ(probe.evaluations.size(), 1u);
    EXPECT_EQ(probe.evaluations[0].t, 300.0);
    EXPECT_EQ(probe.evaluations[0].v, 0.05);
    EXPECT_TRUE(probe.estimates.empty());
    EXPECT_TRUE(probe.reports.empty());
    EXPECT_EQ(n.L, 2);
    EXPECT_EQ(n.MORE, 1);
    EXPECT_EQ(s.TOLD, 300.0);
    EXPECT_EQ(s.VOLD, 0.05);
    EXPECT_EQ(n.z.Z, 1.0);  // the values of that evaluation reach the caller
    EXPECT_EQ(n.z.Z22, 22.0);
    EXPECT_EQ(n.VO1, kSentinelVO1);  // results are written only on convergence
    EXPECT_EQ(n.VO2, kSentinelVO2);
  }
}

TEST(NewtonStart, EstimateStepRunsForANegativeTemperatureOrANonPositiveVolume) {
  struct Case {
    const char* name;
    double TNEW, VNEW;
    bool estimates;
  };
  const Case cases[] = {
      {"temperature 0.0 is a valid estimate", 0.0, 0.05, false},
      {"negative zero temperature is not below 0.0", -0.0, 0.05, false},
      {"tiny positive volume is usable", 25.0, 1.0e-300, false},
      {"slightly negative temperature", -1.0e-9, 0.05, true},
      {"negative temperature", -10.0, 0.05, true},
      {"just above absolute zero still evaluates", -273.14, 0.05, true},
      {"volume 0.0 is not a valid estimate", 25.0, 0.0, true},
      {"negative volume", 25.0, -0.05, true},
      {"both unusable", -10.0, -1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    hwprops::SolverRecord s{};
    s.TNEW = c.TNEW;
    s.VNEW = c.VNEW;
    NewtonVariables n = variables(4.0e6, 300.0, 200);
    probe.start(s, n);
    ASSERT_EQ(probe.evaluations.size(), 1u);
    EXPECT_EQ(probe.evaluations[0].t, c.TNEW);
    if (c.estimates) {
      ASSERT_EQ(probe.estimates.size(), 1u);
      // The step gets the given values, the temperature and the phase selector as it came in.
      EXPECT_EQ(probe.estimates[0].VI1, 4.0e6);
      EXPECT_EQ(probe.estimates[0].VI2, 300.0);
      EXPECT_EQ(probe.estimates[0].TNEW, c.TNEW);
      EXPECT_EQ(probe.estimates[0].L, 200);
      EXPECT_EQ(probe.evaluations[0].v, probe.estimate_volume);
    } else {
      EXPECT_TRUE(probe.estimates.empty());
      EXPECT_EQ(probe.evaluations[0].v, c.VNEW);
    }
    EXPECT_EQ(n.L, 2);
    EXPECT_EQ(n.MORE, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Step phase

// A start at (TOLD, VOLD) already made; the step is the next call.
struct StepFixture {
  Probe probe;
  hwprops::SolverRecord s{};
  NewtonVariables n = variables(1.0e6, 1.0e6, 0);

  StepFixture(double t, double v) {
    s.TNEW = t;
    s.VNEW = v;
    s.TOL1 = 1.0e-4;
    s.TOL2 = 1.0e-4;
    probe.start(s, n);
  }
};

TEST(NewtonStep, ResultIsTheStartPointPlusOneFullNewtonStep) {
  // Residuals that meet both tolerances at the start point still cost one step call, and the
  // result is one step beyond it, with no evaluation there. The steps solve J (dT, dV) = -(F1, F2)
  // by hand, in numbers that are exact in binary.
  struct Case {
    const char* name;
    double F1, F2, DF1DT, DF1DV, DF2DT, DF2DV;
    double t, v;  // the expected result
  };
  const Case cases[] = {
      // det = 2 * 4 - 1 * 1 = 7; dT = 1.75 / 7 = 0.25; dV = -0.875 / 7 = -0.125.
      {"coupled equations", -0.375, 0.25, 2.0, 1.0, 1.0, 4.0, 100.25, 0.375},
      // The fixed-temperature layout (DF1DT = 1, F2 = 0, DF2DT = 1, DF2DV = 0, DF1DV = Z22 = 4):
      // det = -4, dT = 0, dV = -F1 / 4.
      {"temperature fixed", 0.5, 0.0, 1.0, 4.0, 1.0, 0.0, 100.0, 0.375},
      // The fixed-volume layout (DF1DV = 1, F2 = 0, DF2DT = 0, DF2DV = 1): det = DF1DT = 2,
      // dT = -F1 / 2, dV = 0.
      {"volume fixed", 0.5, 0.0, 2.0, 1.0, 0.0, 1.0, 99.75, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepFixture f(100.0, 0.5);
    set_equations(f.s, c.F1, c.F2, c.DF1DT, c.DF1DV, c.DF2DT, c.DF2DV);
    f.probe.step(f.s, f.n);
    EXPECT_EQ(f.n.MORE, 0);
    EXPECT_EQ(f.n.VO1, c.t);
    EXPECT_EQ(f.n.VO2, c.v);
    EXPECT_EQ(f.s.TNEW, c.t);
    EXPECT_EQ(f.s.VNEW, c.v);
    EXPECT_EQ(f.s.TOLD, c.t);
    EXPECT_EQ(f.s.VOLD, c.v);
    EXPECT_EQ(f.n.L, 2);  // converged on the first step call: one evaluation, count 2
    EXPECT_EQ(f.probe.evaluations.size(), 1u);
    EXPECT_EQ(f.n.z.Z, 1.0);  // still the start evaluation's values
    EXPECT_TRUE(f.probe.reports.empty());
    // The equations belong to the solver: the step leaves them as they were.
    EXPECT_EQ(f.s.F1, c.F1);
    EXPECT_EQ(f.s.DF2DV, c.DF2DV);
    EXPECT_EQ(f.s.TOL1, 1.0e-4);
  }
}

TEST(NewtonStep, VolumeBelowTheFloorContinuesFromExactly1em4) {
  // Fixed-temperature layout (det = -4): dV = -F1 / 4. The tolerance is never met, so the step
  // evaluates at the new point.
  struct Case {
    const char* name;
    double VOLD, dV, VNEW;
  };
  const Case cases[] = {
      {"negative volume", 0.5, -0.875, 1.0e-4},        {"zero volume", 0.5, -0.5, 1.0e-4},
      {"just below the floor", 0.5, -0.49995, 1.0e-4}, {"at the floor", 1.0e-4, 0.0, 1.0e-4},
      {"above the floor", 1.0e-4, 1.0e-4, 2.0e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepFixture f(100.0, c.VOLD);
    set_equations(f.s, -4.0 * c.dV, 0.0, 1.0, 4.0, 1.0, 0.0);
    f.s.TOL1 = -1.0;  // never met: the step goes on to the next evaluation
    f.probe.step(f.s, f.n);
    EXPECT_EQ(f.s.VNEW, c.VNEW);
    EXPECT_EQ(f.s.VOLD, c.VNEW);
    ASSERT_EQ(f.probe.evaluations.size(), 2u);
    EXPECT_EQ(f.probe.evaluations[1].t, 100.0);
    EXPECT_EQ(f.probe.evaluations[1].v, c.VNEW);
    EXPECT_EQ(f.n.MORE, 1);
    EXPECT_EQ(f.n.L, 3);
  }
}

struct ToleranceCase {
  const char* name;
  double F1, VI1, TOL1, F2, VI2, TOL2;
  bool converged;
};

void run_tolerance_cases(const ToleranceCase* begin, const ToleranceCase* end) {
  for (const ToleranceCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    StepFixture f(100.0, 0.5);
    f.n.VI1 = c->VI1;
    f.n.VI2 = c->VI2;
    f.s.TOL1 = c->TOL1;
    f.s.TOL2 = c->TOL2;
    set_equations(f.s, c->F1, c->F2, 1.0, 0.0, 0.0, 1.0);
    f.probe.step(f.s, f.n);
    if (c->converged) {
      EXPECT_EQ(f.n.MORE, 0);
      EXPECT_EQ(f.n.L, 2);
      EXPECT_EQ(f.n.VO1, f.s.TNEW);
      EXPECT_EQ(f.n.VO2, f.s.VNEW);
      EXPECT_EQ(f.probe.evaluations.size(), 1u);
    } else {
      EXPECT_EQ(f.n.MORE, 1);
      EXPECT_EQ(f.n.L, 3);
      EXPECT_EQ(f.n.VO1, kSentinelVO1);
      EXPECT_EQ(f.probe.evaluations.size(), 2u);
    }
    EXPECT_TRUE(f.probe.reports.empty());
  }
}

TEST(NewtonStep, ConvergedOnlyWhenBothResidualsAreStrictlyBelowTheirTolerances) {
  // r = |F * 100 / VI| in percent. 1 * 100 / 1e6 and 100 * 100 / 1e6 are the doubles nearest
  // 1e-4 and 0.01, the same doubles as the tolerance literals, so those rows sit exactly on the
  // tolerance.
  const ToleranceCase cases[] = {
      {"first residual equal to its tolerance", 1.0, 1.0e6, 1.0e-4, 0.0, 1.0e6, 1.0e-4, false},
      {"negative residual, equal in size", -1.0, 1.0e6, 1.0e-4, 0.0, 1.0e6, 1.0e-4, false},
      {"negative given value, equal in size", 1.0, -1.0e6, 1.0e-4, 0.0, 1.0e6, 1.0e-4, false},
      {"second residual equal to its tolerance", 0.0, 1.0e6, 1.0e-4, 1.0, 1.0e6, 1.0e-4, false},
      {"second tolerance 0.01, equal", 0.0, 1.0e6, 1.0e-4, 100.0, 1.0e6, 0.01, false},
      {"second tolerance 0.01, below", 0.0, 1.0e6, 1.0e-4, 50.0, 1.0e6, 0.01, true},
      {"both below", 0.5, 1.0e6, 1.0e-4, -0.5, 1.0e6, 1.0e-4, true},
      {"both zero", 0.0, 1.0e6, 1.0e-4, 0.0, 1.0e6, 1.0e-4, true},
  };
  run_tolerance_cases(std::begin(cases), std::end(cases));
}

TEST(NewtonStep, AZeroGivenValueJudgesItsResidualOnAScaleOfOne) {
  // A given value of 0 cannot scale a relative residual: an exactly zero residual meets its
  // tolerance (as the temperature residual of the pressure-temperature pair at 0 deg C always is)
  // and a nonzero one is taken in percent of 1 in the quantity's unit.
  const ToleranceCase cases[] = {
      {"zero residual of a zero second value", 0.5, 1.0e6, 1.0e-4, 0.0, 0.0, 1.0e-2, true},
      {"zero residual of a zero first value", 0.0, 0.0, 1.0e-4, 0.5, 1.0e6, 1.0e-4, true},
      {"negative zero given value", 0.0, -0.0, 1.0e-4, 0.0, 1.0e6, 1.0e-4, true},
      {"small residual of a zero value: 9e-5 percent", 9.0e-7, 0.0, 1.0e-4, 0.0, 1.0e6, 1.0e-4,
       true},
      {"negative small residual of a zero value", -9.0e-7, 0.0, 1.0e-4, 0.0, 1.0e6, 1.0e-4, true},
      {"larger residual of a zero value: 2e-4 percent", 2.0e-6, 0.0, 1.0e-4, 0.0, 1.0e6, 1.0e-4,
       false},
      {"the same residual of a small nonzero value is relative", 9.0e-7, 1.0e-2, 1.0e-4, 0.0, 1.0e6,
       1.0e-4, false},
  };
  run_tolerance_cases(std::begin(cases), std::end(cases));
}

// ---------------------------------------------------------------------------------------------
// Whole solves: the evaluation limit

// Drives a solve whose temperature residual never meets its tolerance: every step moves the
// temperature up by exactly 1 (identity Jacobian, F1 = -1) and the volume not at all, until the
// step call last_step, which is given zero residuals when converge_last is set.
struct LimitRun {
  Probe probe;
  hwprops::SolverRecord s{};
  NewtonVariables n = variables(1.0, 1.0, 0);
  int step_calls = 0;

  LimitRun(int last_step, bool converge_last) {
    s.TNEW = 300.0;
    s.VNEW = 0.05;
    s.TOL1 = 1.0e-4;
    s.TOL2 = 1.0e-4;
    probe.start(s, n);
    while (n.MORE > 0) {
      ++step_calls;
      const bool last = step_calls == last_step && converge_last;
      set_equations(s, last ? 0.0 : -1.0, 0.0, 1.0, 0.0, 0.0, 1.0);
      probe.step(s, n);
    }
  }
};

TEST(NewtonSolve, GivesUpAfterExactly1000EvaluationsWithOneReport) {
  LimitRun run(0, false);
  EXPECT_EQ(run.probe.evaluations.size(), 1000u);
  EXPECT_EQ(run.step_calls, 1000);
  EXPECT_EQ(run.n.L, 1001);
  EXPECT_EQ(run.n.MORE, 0);
  EXPECT_EQ(run.n.VO1, kSentinelVO1);
  EXPECT_EQ(run.n.VO2, kSentinelVO2);
  // The values of the 1000th evaluation, made at 300 + 999 deg C.
  EXPECT_EQ(run.n.z.Z, 1000.0);
  EXPECT_EQ(run.n.z.Z1, 1299.0);
  // The last step point, 300 + 1000, is where the record stays; it was not evaluated.
  EXPECT_EQ(run.s.TNEW, 1300.0);
  EXPECT_EQ(run.s.TOLD, 1300.0);
  EXPECT_EQ(run.s.VNEW, 0.05);
  EXPECT_EQ(run.s.VOLD, 0.05);
  ASSERT_EQ(run.probe.reports.size(), 1u);
  expect_report(run.probe.reports[0], {1001, 1.0, 1.0, kSentinelVO1, kSentinelVO2, 1300.0, 0.05});
}

TEST(NewtonSolve, CountIsEvaluationsPlusOneUpToTheLastAllowedStep) {
  struct Case {
    int converging_step;
    std::int32_t L;
  };
  // Converging on the 1000th step call, after the 1000th evaluation, also returns 1001, with no
  // report; a count of 1000 or less always means convergence.
  const Case cases[] = {{1, 2}, {2, 3}, {999, 1000}, {1000, 1001}};
  for (const Case& c : cases) {
    SCOPED_TRACE("converging on step call " + std::to_string(c.converging_step));
    LimitRun run(c.converging_step, true);
    EXPECT_EQ(run.step_calls, c.converging_step);
    EXPECT_EQ(run.n.L, c.L);
    EXPECT_EQ(run.probe.evaluations.size(), static_cast<std::size_t>(c.L - 1));
    EXPECT_TRUE(run.probe.reports.empty());
    EXPECT_EQ(run.n.VO1, 300.0 + (c.converging_step - 1));
    EXPECT_EQ(run.n.VO2, 0.05);
  }
}

// ---------------------------------------------------------------------------------------------
// Leaving the domain of the free energy

void expect_given_up_outside_domain(const Probe& probe, const hwprops::SolverRecord& s,
                                    const NewtonVariables& n, std::size_t evaluations) {
  EXPECT_EQ(probe.evaluations.size(), evaluations);
  EXPECT_EQ(n.L, 1001);
  EXPECT_EQ(n.MORE, 0);
  EXPECT_EQ(n.VO1, kSentinelVO1);
  EXPECT_EQ(n.VO2, kSentinelVO2);
  expect_no_free_energy(n.z);
  EXPECT_TRUE(same(s.TOLD, s.TNEW));
  EXPECT_TRUE(same(s.VOLD, s.VNEW));
}

TEST(NewtonDomain, StartOutsideTheDomainGivesUpWithoutAnEvaluation) {
  struct Case {
    const char* name;
    double TNEW, VNEW;
    double estimate_volume;
    double shown_t, shown_v;  // the report's TNEW and VNEW
  };
  const Case cases[] = {
      {"absolute zero, after the estimate step", -273.15, 0.05, 0.02, -273.15, 0.02},
      {"below absolute zero", -300.0, 0.05, 0.02, -300.0, 0.02},
      {"NaN temperature", kNaN, 0.05, 0.02, kNaN, 0.05},
      {"infinite temperature", kInf, 0.05, 0.02, kInf, 0.05},
      {"infinite volume", 25.0, kInf, 0.02, 25.0, kInf},
      {"NaN volume", 25.0, kNaN, 0.02, 25.0, kNaN},
      {"estimate step gives a negative volume", 25.0, 0.0, -1.0, 25.0, -1.0},
      {"estimate step gives NaN", 25.0, -1.0, kNaN, 25.0, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    probe.estimate_volume = c.estimate_volume;
    hwprops::SolverRecord s{};
    s.TNEW = c.TNEW;
    s.VNEW = c.VNEW;
    NewtonVariables n = variables(4.0e6, 300.0, 100);
    probe.start(s, n);
    expect_given_up_outside_domain(probe, s, n, 0);
    EXPECT_TRUE(same(s.TNEW, c.shown_t));
    EXPECT_TRUE(same(s.VNEW, c.shown_v));
    ASSERT_EQ(probe.reports.size(), 1u);
    expect_report(probe.reports[0],
                  {1001, 4.0e6, 300.0, kSentinelVO1, kSentinelVO2, c.shown_t, c.shown_v});
  }
}

TEST(NewtonDomain, StepOutsideTheDomainGivesUpBeforeTheConvergenceTest) {
  struct Case {
    const char* name;
    double TOLD;
    double F1, F2, DF1DT, DF1DV, DF2DT, DF2DV;
    double shown_t, shown_v;  // the new step point, as the report shows it
  };
  const Case cases[] = {
      // det = 0: dT = -1 / 0, dV = 1 / 0.
      {"singular Jacobian", 10.0, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0, -kInf, kInf},
      // Residuals that would converge do not rescue a step that cannot be formed: 0 / 0.
      {"singular Jacobian with zero residuals", 10.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, kNaN, kNaN},
      {"NaN residual from the free energy", 10.0, kNaN, 0.0, 1.0, 0.0, 0.0, 1.0, kNaN, kNaN},
      // det = inf; dT = -1 / inf = -0 leaves the temperature, dV = -(0 * inf) / inf is NaN.
      {"infinite Jacobian entry", 10.0, 1.0, 0.0, kInf, 0.0, 0.0, 1.0, 10.0, kNaN},
      // det = 1e200 * 1e200 overflows while dT = -1e200 / inf and dV = -1e200 / inf are -0:
      // only the determinant shows that the step cannot be trusted.
      {"determinant overflows", 10.0, 1.0, 1.0, 1.0e200, 0.0, 0.0, 1.0e200, 10.0, 0.5},
      {"step below absolute zero", 10.0, 300.0, 0.0, 1.0, 0.0, 0.0, 1.0, -290.0, 0.5},
      {"step to absolute zero", 0.0, 273.15, 0.0, 1.0, 0.0, 0.0, 1.0, -273.15, 0.5},
      // det = 1e-300 is finite and nonzero, but dT = -1e300 / 1e-300 overflows.
      {"step overflows", 10.0, 1.0e300, 0.0, 1.0e-300, 0.0, 0.0, 1.0, -kInf, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepFixture f(c.TOLD, 0.5);
    set_equations(f.s, c.F1, c.F2, c.DF1DT, c.DF1DV, c.DF2DT, c.DF2DV);
    f.probe.step(f.s, f.n);
    expect_given_up_outside_domain(f.probe, f.s, f.n, 1);
    EXPECT_TRUE(same(f.s.TNEW, c.shown_t)) << f.s.TNEW;
    EXPECT_TRUE(same(f.s.VNEW, c.shown_v)) << f.s.VNEW;
    ASSERT_EQ(f.probe.reports.size(), 1u);
    expect_report(f.probe.reports[0],
                  {1001, 1.0e6, 1.0e6, kSentinelVO1, kSentinelVO2, c.shown_t, c.shown_v});
  }
}

TEST(NewtonDomain, StepPointAboveAbsoluteZeroIsEvaluated) {
  // The boundary of the previous table from the other side: -273.1 deg C is 0.05 K.
  StepFixture f(0.0, 0.5);
  f.s.TOL1 = -1.0;
  set_equations(f.s, 273.1, 0.0, 1.0, 0.0, 0.0, 1.0);
  f.probe.step(f.s, f.n);
  ASSERT_EQ(f.probe.evaluations.size(), 2u);
  EXPECT_EQ(f.probe.evaluations[1].t, -273.1);
  EXPECT_EQ(f.n.MORE, 1);
  EXPECT_EQ(f.n.L, 3);
  EXPECT_TRUE(f.probe.reports.empty());
}

// ---------------------------------------------------------------------------------------------
// NEWTON on the global SOLVST

struct NewtonArgs {
  double VI1 = 0.0, VI2 = 0.0, VO1 = kSentinelVO1, VO2 = kSentinelVO2;
  double Z = 0.0, Z1 = 0.0, Z2 = 0.0, Z11 = 0.0, Z12 = 0.0, Z22 = 0.0;
  std::int32_t L = 0, MORE = -1;

  void call(std::int32_t mode) {
    NEWTON(mode, VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L, MORE);
  }
};

void expect_zepfe1_values(const NewtonArgs& a, double t, double v) {
  double Z, Z1, Z2, Z11, Z12, Z22;
  ZEPFE1(t, v, Z, Z1, Z2, Z11, Z12, Z22);
  EXPECT_EQ(a.Z, Z);
  EXPECT_EQ(a.Z1, Z1);
  EXPECT_EQ(a.Z2, Z2);
  EXPECT_EQ(a.Z11, Z11);
  EXPECT_EQ(a.Z12, Z12);
  EXPECT_EQ(a.Z22, Z22);
}

TEST(NEWTON, StartEvaluatesZEPFE1IntoTheSixOutputsInOrder) {
  SOLVST = SolvstRecord{};
  SOLVST.TNEW = 300.0;
  SOLVST.VNEW = 0.05;
  NewtonArgs a;
  a.L = 100;
  a.call(1);
  EXPECT_EQ(a.L, 2);
  EXPECT_EQ(a.MORE, 1);
  EXPECT_EQ(a.VO1, kSentinelVO1);
  EXPECT_EQ(a.VO2, kSentinelVO2);
  EXPECT_EQ(SOLVST.TOLD, 300.0);
  EXPECT_EQ(SOLVST.VOLD, 0.05);
  expect_zepfe1_values(a, 300.0, 0.05);
}

TEST(NEWTON, StartTakesTheVolumeFromZEPES1WithPGIVENAndThePhaseSelector) {
  // Starting volumes at 1e5 Pa and 100 deg C: the saturation pressure there is 106424.6 Pa, so
  // the step chooses the vapour volume, and the liquid one when L = 100 asks for it.
  struct Case {
    std::int32_t L;
    double v;
  };
  const Case cases[] = {{0, 1.695532494}, {100, 0.001043708865}};
  for (const Case& c : cases) {
    SCOPED_TRACE("L = " + std::to_string(c.L));
    SOLVST = SolvstRecord{};
    SOLVST.PGIVEN = 100000.0;
    SOLVST.TNEW = 100.0;
    SOLVST.VNEW = 0.0;
    NewtonArgs a;
    a.L = c.L;
    a.call(1);
    EXPECT_NEAR(SOLVST.VOLD, c.v, 1.0e-9 * c.v);
    EXPECT_EQ(SOLVST.VNEW, SOLVST.VOLD);
    EXPECT_EQ(SOLVST.TOLD, 100.0);
    EXPECT_EQ(a.L, 2);
    expect_zepfe1_values(a, 100.0, SOLVST.VOLD);
  }
}

TEST(NEWTON, ConvergedStepWritesTheResultIntoVO1AndVO2) {
  SOLVST = SolvstRecord{};
  SOLVST.TNEW = 100.0;
  SOLVST.VNEW = 0.5;
  SOLVST.TOL1 = 1.0e-4;
  SOLVST.TOL2 = 1.0e-4;
  NewtonArgs a;
  a.VI1 = 1.0e6;
  a.VI2 = 1.0e6;
  a.call(1);
  set_equations(SOLVST, -0.375, 0.25, 2.0, 1.0, 1.0, 4.0);
  a.call(3);
  EXPECT_EQ(a.MORE, 0);
  EXPECT_EQ(a.VO1, 100.25);
  EXPECT_EQ(a.VO2, 0.375);
  EXPECT_EQ(a.L, 2);
  expect_zepfe1_values(a, 100.0, 0.5);
}

TEST(NEWTON, AnyOtherModeOnlyEndsTheCallersLoop) {
  SOLVST = SolvstRecord{};
  SOLVST.TNEW = 300.0;
  SOLVST.VNEW = 0.05;
  SOLVST.TOLD = 290.0;
  SOLVST.VOLD = 0.045;
  SOLVST.F1 = 1.0;
  SOLVST.DF1DT = 1.0;
  SOLVST.DF2DV = 1.0;
  const SolvstRecord before = SOLVST;
  for (const std::int32_t mode : {0, 2, 4, -1}) {
    SCOPED_TRACE("MODE " + std::to_string(mode));
    NewtonArgs a;
    a.Z = 9.0;
    a.L = 7;
    a.MORE = 1;
    a.call(mode);
    EXPECT_EQ(a.MORE, 0);
    EXPECT_EQ(a.L, 7);
    EXPECT_EQ(a.Z, 9.0);
    EXPECT_EQ(a.VO1, kSentinelVO1);
    EXPECT_EQ(SOLVST.TNEW, before.TNEW);
    EXPECT_EQ(SOLVST.VNEW, before.VNEW);
    EXPECT_EQ(SOLVST.TOLD, before.TOLD);
    EXPECT_EQ(SOLVST.VOLD, before.VOLD);
  }
}

// ---------------------------------------------------------------------------------------------
// The report on the console

// Runs body as a program run on memory streams and returns what reached standard output.
std::string console_output_of(const std::function<void()>& body) {
  recordio::MemoryStreams io;
  const int status = recordio::run_program(recordio::memory_environment(io), body);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(io.error, "");
  return io.output;
}

// The report on a console with nothing printed before it. Its first record is empty: as the first
// record of the unit with a blank control it prints nothing. Each following record is CR LF and
// its text after the control column: nine blanks, the label, the field. The last record, empty
// after the final "/", is one more CR LF, and the end of the run closes the open line with another.
// Fields: I5 of 1001 is " 1001"; F14.4 of 4196985.38917 rounds to 4196985.3892 (12 characters,
// 2 blanks); F14.4 of 2534511.85186 to 2534511.8519; F14.6 of 290 is "290.000000" (4 blanks),
// of 0.045 ".045000" (7 blanks, no digit before the point), of -300 "-300.000000" (3 blanks), of
// 0.0512345678 ".051235" (rounded up at the seventh decimal).
TEST(NoConvergenceReport, BytesOnTheConsole) {
  const std::string out = console_output_of([] {
    hwprops::legacy::write_no_convergence(
        {1001, 4196985.38917, 2534511.85186, 290.0, 0.045, -300.0, 0.0512345678});
  });
  EXPECT_EQ(out,
            "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
            "\r\n         VI1 =  4196985.3892"
            "\r\n         VI2 =  2534511.8519"
            "\r\n         VO1 =    290.000000"
            "\r\n         VO2 =       .045000"
            "\r\n         TNEW=   -300.000000"
            "\r\n         VNEW=       .051235"
            "\r\n"
            "\r\n");
}

TEST(NEWTON, SolveThatCannotConvergeReportsOnceOnTheConsole) {
  // Every step call is handed F1 = -1 with the identity Jacobian and VI1 = 1 (r1 = 100 percent):
  // the temperature rises by exactly 1 per step from 300, at v = 0.05. The 1000th evaluation is
  // at 1299 deg C; the step call after it gives up at 1300 with the count 1001.
  NewtonArgs a;
  int evaluations = 0;
  const std::string out = console_output_of([&] {
    SOLVST = SolvstRecord{};
    SOLVST.TNEW = 300.0;
    SOLVST.VNEW = 0.05;
    SOLVST.TOL1 = 1.0e-4;
    SOLVST.TOL2 = 1.0e-4;
    a.VI1 = 1.0;
    a.VI2 = 2.5;
    a.VO1 = 290.0;
    a.VO2 = 0.045;
    a.call(1);
    while (a.MORE > 0) {
      ++evaluations;
      set_equations(SOLVST, -1.0, 0.0, 1.0, 0.0, 0.0, 1.0);
      a.call(3);
    }
  });
  EXPECT_EQ(evaluations, 1000);
  EXPECT_EQ(a.L, 1001);
  EXPECT_EQ(a.VO1, 290.0);
  EXPECT_EQ(a.VO2, 0.045);
  expect_zepfe1_values(a, 1299.0, 0.05);
  EXPECT_EQ(out,
            "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
            "\r\n         VI1 =        1.0000"
            "\r\n         VI2 =        2.5000"
            "\r\n         VO1 =    290.000000"
            "\r\n         VO2 =       .045000"
            "\r\n         TNEW=   1300.000000"
            "\r\n         VNEW=       .050000"
            "\r\n"
            "\r\n");
}

}  // namespace
