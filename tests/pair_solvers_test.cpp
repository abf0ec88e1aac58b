// The seven input-pair solvers: reference states through every solver, the solver state they leave,
// what a solve that gives up hands back and prints, and the sound treatment of zero given values,
// negative temperature estimates for the fixed-volume pairs and iterates that leave the domain of
// the free energy. The pair-table core is also driven on a local record with fakes where the real
// free energy cannot show a behaviour.
#include <gtest/gtest.h>
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>
#include "solver/pair_core.h"
#include <recordio/recordio.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using hwprops::FreeEnergy;
using hwprops::NewtonVariables;
using hwprops::NoConvergenceReport;
using hwprops::legacy::PairRoutine;

// Reference states, given values rounded to 12 significant digits.
constexpr double kVapourT = 300.0, kVapourV = 0.05;
constexpr double kVapourP = 4196985.38917, kVapourU = 2534511.85186, kVapourS = 5904.31150013,
                 kVapourH = 2744361.12131;
constexpr double kLiquidT = 250.0, kLiquidV = 0.0011;
constexpr double kLiquidP = 25332525.6864, kLiquidU = 1021609.51478, kLiquidS = 2648.70669901,
                 kLiquidH = 1049475.29303;

// The properties the solvers' equations use, from the free energy at (t, v).
enum class Quantity { pressure, energy, entropy, enthalpy };

double property(Quantity q, double t, double v) {
  const FreeEnergy z = hwprops::free_energy(t, v);
  const double TK = t + 273.15;
  switch (q) {
    case Quantity::pressure:
      return -z.Z2;
    case Quantity::energy:
      return z.Z - TK * z.Z1;
    case Quantity::entropy:
      return -z.Z1;
    case Quantity::enthalpy:
      return z.Z - v * z.Z2 - TK * z.Z1;
  }
  return 0.0;
}

struct Solve {
  double VO1 = 0.0, VO2 = 0.0;
  FreeEnergy z{};
  std::int32_t L = 0;
};

Solve run(PairRoutine solver, double VI1, double VI2, double VO1, double VO2, std::int32_t L) {
  Solve r{VO1, VO2, {-1, -2, -3, -4, -5, -6}, L};
  solver(VI1, VI2, r.VO1, r.VO2, r.z.Z, r.z.Z1, r.z.Z2, r.z.Z11, r.z.Z12, r.z.Z22, r.L);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Reference solves

struct Reference {
  const char* name;
  PairRoutine solver;
  std::size_t row;  // index in kPairs; its selector is row + 1
  double VI1, VI2;
  double VO1, VO2;  // estimates
  double t, v;      // the state
  std::int32_t L;
};

const Reference kReferences[] = {
    {"VapourPU", &ZEPPU1, 0, kVapourP, kVapourU, 290.0, 0.045, kVapourT, kVapourV, 5},
    {"VapourPS", &ZEPPS1, 1, kVapourP, kVapourS, 290.0, 0.045, kVapourT, kVapourV, 5},
    {"VapourHP", &ZEPHP1, 2, kVapourH, kVapourP, 290.0, 0.045, kVapourT, kVapourV, 5},
    {"VapourPT", &ZEPPT1, 3, kVapourP, kVapourT, 290.0, 0.045, kVapourT, kVapourV, 5},
    {"VapourPV", &ZEPPV1, 4, kVapourP, kVapourV, 290.0, 0.045, kVapourT, kVapourV, 4},
    {"VapourHV", &ZEPHV1, 5, kVapourH, kVapourV, 290.0, 0.045, kVapourT, kVapourV, 4},
    {"VapourUV", &ZEPUV1, 6, kVapourU, kVapourV, 290.0, 0.045, kVapourT, kVapourV, 4},
    {"LiquidPU", &ZEPPU1, 0, kLiquidP, kLiquidU, 240.0, 0.00105, kLiquidT, kLiquidV, 6},
    {"LiquidPS", &ZEPPS1, 1, kLiquidP, kLiquidS, 240.0, 0.00105, kLiquidT, kLiquidV, 6},
    {"LiquidHP", &ZEPHP1, 2, kLiquidH, kLiquidP, 240.0, 0.00105, kLiquidT, kLiquidV, 6},
    {"LiquidPT", &ZEPPT1, 3, kLiquidP, kLiquidT, 240.0, 0.00105, kLiquidT, kLiquidV, 6},
    {"LiquidPV", &ZEPPV1, 4, kLiquidP, kLiquidV, 240.0, 0.00105, kLiquidT, kLiquidV, 4},
    {"LiquidHV", &ZEPHV1, 5, kLiquidH, kLiquidV, 240.0, 0.00105, kLiquidT, kLiquidV, 4},
    {"LiquidUV", &ZEPUV1, 6, kLiquidU, kLiquidV, 240.0, 0.00105, kLiquidT, kLiquidV, 4},
};

void PrintTo(const Reference& r, std::ostream* os) {
  *os << r.name;
}

class ReferenceSolve : public testing::TestWithParam<Reference> {};

TEST_P(ReferenceSolve, ReturnsTheStateWithTheExpectedCount) {
  const Reference& c = GetParam();
  const Solve r = run(c.solver, c.VI1, c.VI2, c.VO1, c.VO2, 0);
  EXPECT_NEAR(r.VO1, c.t, 1.0e-8);
  EXPECT_NEAR(r.VO2, c.v, 1.0e-12);
  EXPECT_EQ(r.L, c.L);
  // The fixed variable is returned exactly as given.
  if (c.solver == &ZEPPT1) {
    EXPECT_EQ(r.VO1, c.VI2);
  }
  if (hwprops::kPairs[c.row].fixes_volume) {
    EXPECT_EQ(r.VO2, c.VI2);
  }
  // The six values belong to the last evaluation, one converged step before the result: within
  // the convergence tolerance (1e-6 relative) of the values there, in argument order.
  const FreeEnergy at = hwprops::free_energy(r.VO1, r.VO2);
  EXPECT_NEAR(r.z.Z, at.Z, 1.0e-6 * std::fabs(at.Z));
  EXPECT_NEAR(r.z.Z1, at.Z1, 1.0e-6 * std::fabs(at.Z1));
  EXPECT_NEAR(r.z.Z2, at.Z2, 1.0e-6 * std::fabs(at.Z2));
  EXPECT_NEAR(r.z.Z11, at.Z11, 1.0e-6 * std::fabs(at.Z11));
  EXPECT_NEAR(r.z.Z12, at.Z12, 1.0e-6 * std::fabs(at.Z12));
  EXPECT_NEAR(r.z.Z22, at.Z22, 1.0e-6 * std::fabs(at.Z22));
  // After the final step call all four iterate fields hold the returned, unevaluated point.
  EXPECT_EQ(SOLVST.TNEW, r.VO1);
  EXPECT_EQ(SOLVST.VNEW, r.VO2);
  EXPECT_EQ(SOLVST.TOLD, r.VO1);
  EXPECT_EQ(SOLVST.VOLD, r.VO2);
}

TEST_P(ReferenceSolve, PairTableCoreOnALocalRecordIsTheSameSolve) {
  const Reference& c = GetParam();
  const Solve global = run(c.solver, c.VI1, c.VI2, c.VO1, c.VO2, 0);

  std::vector<FreeEnergy> values;
  auto evaluate = [&](double t, double v) {
    values.push_back(hwprops::free_energy(t, v));
    return values.back();
  };
  int estimates = 0;
  int reports = 0;
  hwprops::SolverRecord s{};
  NewtonVariables n{c.VI1, c.VI2, c.VO1, c.VO2, {}, 0, 0};
  hwprops::solve_pair(
      hwprops::kPairs[c.row], s, n, evaluate,
      [&](hwprops::SolverRecord&, double, double, std::int32_t) { ++estimates; },
      [&](const NoConvergenceReport&) { ++reports; });
  EXPECT_EQ(n.VO1, global.VO1);
  EXPECT_EQ(n.VO2, global.VO2);
  EXPECT_EQ(n.L, global.L);
  EXPECT_EQ(n.MORE, 0);
  EXPECT_EQ(estimates, 0);  // usable estimates
  EXPECT_EQ(reports, 0);
  ASSERT_EQ(values.size(), static_cast<std::size_t>(c.L - 1));
  EXPECT_EQ(n.z.Z, values.back().Z);
  EXPECT_EQ(n.z.Z1, values.back().Z1);
  EXPECT_EQ(n.z.Z2, values.back().Z2);
  EXPECT_EQ(n.z.Z11, values.back().Z11);
  EXPECT_EQ(n.z.Z12, values.back().Z12);
  EXPECT_EQ(n.z.Z22, values.back().Z22);
}

INSTANTIATE_TEST_SUITE_P(BothStates, ReferenceSolve, testing::ValuesIn(kReferences),
                         [](const testing::TestParamInfo<Reference>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// The solver state each solver leaves

TEST(PairSolvers, StoreTheirPairCodeAndOnlyThePressurePairsSetPGIVEN) {
  struct Case {
    const char* name;
    PairRoutine solver;
    double VI1, VI2;
    std::int32_t ipair;
    double pgiven;  // kUnset: left as it was
  };
  constexpr double kUnset = -12345.0;
  const Case cases[] = {
      {"ZEPPU1", &ZEPPU1, kVapourP, kVapourU, 7, kVapourP},
      {"ZEPPS1", &ZEPPS1, kVapourP, kVapourS, 2, kVapourP},
      {"ZEPHP1", &ZEPHP1, kVapourH, kVapourP, 4, kVapourP},
      {"ZEPPT1", &ZEPPT1, kVapourP, kVapourT, 3, kVapourP},
      {"ZEPPV1", &ZEPPV1, kVapourP, kVapourV, 6, kVapourP},
      {"ZEPHV1", &ZEPHV1, kVapourH, kVapourV, 8, kUnset},
      {"ZEPUV1", &ZEPUV1, kVapourU, kVapourV, 1, kUnset},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    SOLVST.PGIVEN = kUnset;
    SOLVST.IPAIR = 5;  // the code no solver stores
    const Solve r = run(c.solver, c.VI1, c.VI2, 290.0, 0.045, 0);
    EXPECT_LT(r.L, 1001);
    EXPECT_EQ(SOLVST.IPAIR, c.ipair);
    EXPECT_EQ(SOLVST.PGIVEN, c.pgiven);
    // The selector table names the same solver and code.
    EXPECT_STREQ(hwprops::legacy::pair_routine(static_cast<std::int32_t>(k) + 1)->name, c.name);
    EXPECT_EQ(hwprops::legacy::pair_routine(static_cast<std::int32_t>(k) + 1)->solve, c.solver);
    EXPECT_EQ(hwprops::legacy::pair_routine(static_cast<std::int32_t>(k) + 1)->ipair, c.ipair);
    EXPECT_STREQ(hwprops::kPairs[k].name, c.name);
    EXPECT_EQ(hwprops::kPairs[k].ipair, c.ipair);
  }
}

// ---------------------------------------------------------------------------------------------
// Giving up

// Runs body as a program run on memory streams and returns what reached standard output.
std::string console_output_of(const std::function<void()>& body) {
  recordio::MemoryStreams io;
  const int status = recordio::run_program(recordio::memory_environment(io), body);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(io.error, "");
  return io.output;
}

TEST(PairSolvers, GivingUpReturnsTheEstimatesOrThePresetsAndReportsThem) {
  // Each report is the only output of its run: its first record prints nothing on the new
  // console, each line is CR LF and nine blanks before its label, the last record and the end of
  // the run add CR LF each. A temperature estimate of -300 deg C is below absolute zero: the
  // fixed-volume pairs take no starting estimate, so the solve gives up at once, reporting the
  // start point (-300, the given volume). The pressure-temperature solve at 9e8 Pa never meets its
  // tolerance and gives up after 1000 evaluations at 300 deg C and 0.0008054636379... m3/kg; the
  // enthalpy-pressure solve of the liquid state from vapour estimates steps to -387.98572396... deg
  // C, 0.000102942594... m3/kg after its second evaluation. (The independent model of the solver
  // gives the same two end points.)
  struct Case {
    const char* name;
    PairRoutine solver;
    double VI1, VI2, VO1, VO2;
    double out1, out2;  // VO1, VO2 after the solve
    bool nan_values;    // Z ... Z22 are NaN (the domain was left)
    const char* report;
  };
  const Case cases[] = {
      {"ZEPUV1 keeps the caller's volume estimate", &ZEPUV1, kLiquidU, kLiquidV, -300.0, 0.045,
       -300.0, 0.045, true,
       "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
       "\r\n         VI1 =  1021609.5148"
       "\r\n         VI2 =         .0011"
       "\r\n         VO1 =   -300.000000"
       "\r\n         VO2 =       .045000"
       "\r\n         TNEW=   -300.000000"
       "\r\n         VNEW=       .001100"
       "\r\n\r\n"},
      {"ZEPPV1 returns its preset volume", &ZEPPV1, kLiquidP, kLiquidV, -300.0, 0.045, -300.0,
       kLiquidV, true,
       "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
       "\r\n         VI1 = 25332525.6864"
       "\r\n         VI2 =         .0011"
       "\r\n         VO1 =   -300.000000"
       "\r\n         VO2 =       .001100"
       "\r\n         TNEW=   -300.000000"
       "\r\n         VNEW=       .001100"
       "\r\n\r\n"},
      {"ZEPHV1 returns its preset volume", &ZEPHV1, kLiquidH, kLiquidV, -300.0, 0.045, -300.0,
       kLiquidV, true,
       "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
       "\r\n         VI1 =  1049475.2930"
       "\r\n         VI2 =         .0011"
       "\r\n         VO1 =   -300.000000"
       "\r\n         VO2 =       .001100"
       "\r\n         TNEW=   -300.000000"
       "\r\n         VNEW=       .001100"
       "\r\n\r\n"},
      {"ZEPPT1 returns its preset temperature", &ZEPPT1, 9.0e8, 300.0, 123.0, 0.001, 300.0, 0.001,
       false,
       "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
       "\r\n         VI1 =900000000.0000"
       "\r\n         VI2 =      300.0000"
       "\r\n         VO1 =    300.000000"
       "\r\n         VO2 =       .001000"
       "\r\n         TNEW=    300.000000"
       "\r\n         VNEW=       .000805"
       "\r\n\r\n"},
      {"ZEPHP1 keeps both estimates", &ZEPHP1, kLiquidH, kLiquidP, 300.0, 0.05, 300.0, 0.05, true,
       "\r\n         NO CONVERGENCE AFTER  1001 ITERATIONS"
       "\r\n         VI1 =  1049475.2930"
       "\r\n         VI2 = 25332525.6864"
       "\r\n         VO1 =    300.000000"
       "\r\n         VO2 =       .050000"
       "\r\n         TNEW=   -387.985724"
       "\r\n         VNEW=       .000103"
       "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solve r;
    const std::string out =
        console_output_of([&] { r = run(c.solver, c.VI1, c.VI2, c.VO1, c.VO2, 0); });
    EXPECT_EQ(r.L, 1001);
    EXPECT_EQ(r.VO1, c.out1);
    EXPECT_EQ(r.VO2, c.out2);
    EXPECT_EQ(std::isnan(r.z.Z), c.nan_values);
    EXPECT_EQ(std::isnan(r.z.Z22), c.nan_values);
    EXPECT_EQ(out, c.report);
  }
}

// ---------------------------------------------------------------------------------------------
// Given values of 0

TEST(PairSolvers, AZeroGivenValueStillSolves) {
  // States near 3.8 deg C, where the free energy's energy, entropy and enthalpy pass through 0,
  // and the pressure-temperature pair at exactly 0 deg C, whose temperature residual is always 0.
  // A residual of a zero given value is judged on a scale of 1 in its unit: below 1e-6 J/kg,
  // J/(kg K) (1e-7 J/kg for the energy-volume pair) at the last evaluation, and the returned point
  // is one Newton step closer still.
  struct Check {
    Quantity q;
    double target, tolerance;
  };
  struct Case {
    const char* name;
    PairRoutine solver;
    double VI1, VI2, VO1, VO2;
    Check first, second;
  };
  const Case cases[] = {
      {"ZEPPT1 at 0 deg C",
       &ZEPPT1,
       1.0e6,
       0.0,
       10.0,
       0.0009,
       {Quantity::pressure, 1.0e6, 1.0},
       {Quantity::pressure, 1.0e6, 1.0}},
      {"ZEPUV1 with U = 0",
       &ZEPUV1,
       0.0,
       0.0009,
       10.0,
       0.0,
       {Quantity::energy, 0.0, 1.0e-7},
       {Quantity::energy, 0.0, 1.0e-7}},
      {"ZEPPU1 with U = 0",
       &ZEPPU1,
       1.0e6,
       0.0,
       10.0,
       0.0009,
       {Quantity::pressure, 1.0e6, 1.0},
       {Quantity::energy, 0.0, 1.0e-6}},
      {"ZEPPS1 with S = 0",
       &ZEPPS1,
       1.0e6,
       0.0,
       10.0,
       0.0009,
       {Quantity::pressure, 1.0e6, 1.0},
       {Quantity::entropy, 0.0, 1.0e-6}},
      {"ZEPHP1 with H = 0",
       &ZEPHP1,
       0.0,
       1.0e6,
       10.0,
       0.0009,
       {Quantity::enthalpy, 0.0, 1.0e-6},
       {Quantity::pressure, 1.0e6, 1.0}},
      {"ZEPHV1 with H = 0",
       &ZEPHV1,
       0.0,
       0.0009,
       10.0,
       0.0,
       {Quantity::enthalpy, 0.0, 1.0e-6},
       {Quantity::enthalpy, 0.0, 1.0e-6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Solve r = run(c.solver, c.VI1, c.VI2, c.VO1, c.VO2, 0);
    EXPECT_LE(r.L, 1000);
    EXPECT_TRUE(std::isfinite(r.z.Z));
    EXPECT_NEAR(property(c.first.q, r.VO1, r.VO2), c.first.target, c.first.tolerance);
    EXPECT_NEAR(property(c.second.q, r.VO1, r.VO2), c.second.target, c.second.tolerance);
    if (c.solver == &ZEPPT1) {
      EXPECT_EQ(r.VO1, 0.0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Negative temperature estimates for the fixed-volume pairs

TEST(PairSolvers, FixedVolumePairsKeepTheGivenVolumeForANegativeTemperatureEstimate) {
  // From -1 deg C at the liquid reference volume: the solve iterates the temperature only, at
  // exactly the given volume, until the given property holds there.
  struct Case {
    const char* name;
    PairRoutine solver;
    double VI1;
    Quantity q;
    double relative;  // the solver's tolerance as a fraction
  };
  const Case cases[] = {
      {"ZEPPV1", &ZEPPV1, kLiquidP, Quantity::pressure, 1.0e-6},
      {"ZEPHV1", &ZEPHV1, kLiquidH, Quantity::enthalpy, 1.0e-6},
      {"ZEPUV1", &ZEPUV1, kLiquidU, Quantity::energy, 1.0e-7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SOLVST.PGIVEN = 1.0e5;  // a stale pressure, which no estimate may use
    const Solve r = run(c.solver, c.VI1, kLiquidV, -1.0, 0.045, 0);
    EXPECT_LE(r.L, 1000);
    EXPECT_EQ(r.VO2, kLiquidV);
    EXPECT_NEAR(property(c.q, r.VO1, kLiquidV), c.VI1, c.relative * c.VI1);
  }
}

TEST(PairSolvers, OnlyThePairsWithAVolumeEstimateTakeTheStartingEstimateStep) {
  // A negative temperature estimate and a volume estimate of 0 would both call the step.
  for (const hwprops::PairDescriptor& row : hwprops::kPairs) {
    SCOPED_TRACE(row.name);
    std::vector<std::int32_t> selectors;
    hwprops::SolverRecord s{};
    NewtonVariables n{kVapourP, kVapourV, -1.0, 0.0, {}, 200, 0};
    hwprops::solve_pair(
        row, s, n, [](double t, double v) { return hwprops::free_energy(t, v); },
        [&](hwprops::SolverRecord& st, double, double, std::int32_t L) {
          selectors.push_back(L);
          st.VNEW = kVapourV;
        },
        [](const NoConvergenceReport&) {});
    if (row.fixes_volume) {
      EXPECT_TRUE(selectors.empty());
    } else {
      ASSERT_EQ(selectors.size(), 1u);
      EXPECT_EQ(selectors[0], 200);  // the phase selector as the caller gave it
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Leaving the domain of the free energy

TEST(PairSolvers, AStepBelowAbsoluteZeroEndsTheSolveAtOnce) {
  // Estimates far from the state carry the step below 0 K: the solve gives up there, without
  // evaluating the free energy where it is undefined. End points as the independent model of the
  // solver computes them.
  struct Case {
    const char* name;
    std::size_t row;
    double VI1, VI2, VO1, VO2;
    double out2;  // VO2 after the solve: the pressure-volume pair presets the given volume
    std::size_t evaluations;
    double TNEW, VNEW;
  };
  const Case cases[] = {
      {"liquid enthalpy and pressure from vapour estimates", 2, kLiquidH, kLiquidP, 300.0, 0.05,
       0.05, 2, -387.98572396380416, 0.0001029425942688916},
      {"low pressure at a liquid volume", 4, 1.0e6, 0.0009, 10.0, 0.0, 0.0009, 1,
       -817.6285393204915, 0.0009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NoConvergenceReport> reports;
    std::size_t evaluations = 0;
    hwprops::SolverRecord s{};
    NewtonVariables n{c.VI1, c.VI2, c.VO1, c.VO2, {}, 0, 0};
    hwprops::solve_pair(
        hwprops::kPairs[c.row], s, n,
        [&](double t, double v) {
          ++evaluations;
          return hwprops::free_energy(t, v);
        },
        [](hwprops::SolverRecord&, double, double, std::int32_t) {},
        [&](const NoConvergenceReport& r) { reports.push_back(r); });
    EXPECT_EQ(evaluations, c.evaluations);
    EXPECT_EQ(n.L, 1001);
    EXPECT_EQ(n.VO1, c.VO1);
    EXPECT_EQ(n.VO2, c.out2);
    EXPECT_TRUE(std::isnan(n.z.Z));
    EXPECT_TRUE(std::isnan(n.z.Z1));
    EXPECT_TRUE(std::isnan(n.z.Z2));
    EXPECT_TRUE(std::isnan(n.z.Z11));
    EXPECT_TRUE(std::isnan(n.z.Z12));
    EXPECT_TRUE(std::isnan(n.z.Z22));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].L, 1001);
    EXPECT_NEAR(reports[0].TNEW, c.TNEW, 1.0e-9 * std::fabs(c.TNEW));
    EXPECT_NEAR(reports[0].VNEW, c.VNEW, 1.0e-9 * c.VNEW);
    EXPECT_EQ(s.TOLD, reports[0].TNEW);
    EXPECT_EQ(s.VOLD, reports[0].VNEW);
  }
}

// ---------------------------------------------------------------------------------------------
// The pair table with fake free energies

// An ideal gas with constant heat capacity: Z = cv T (1 - ln T) - R T ln v, so that p = R T / v,
// u = cv T and h = (cv + R) T are linear in T at fixed v and a temperature step lands on the root.
constexpr double kCv = 1500.0, kR = 415.0;
FreeEnergy ideal_gas(double t, double v) {
  const double T = t + 273.15;
  return FreeEnergy{kCv * T * (1.0 - std::log(T)) - kR * T * std::log(v),
                    -kCv * std::log(T) - kR * std::log(v),
                    -kR * T / v,
                    -kCv / T,
                    -kR / v,
                    kR * T / (v * v)};
}

TEST(PairSolvers, AGivenVolumeBelowTheFloorIsRaisedTo1em4AndReturned) {
  // The first evaluation is at the given volume; the first step floors it, and the solve goes on
  // and ends at exactly 1e-4. A given volume at or above the floor comes back exactly.
  struct Case {
    const char* name;
    std::size_t row;
    double VI1, VI2;
    double VO2;
  };
  const double T = 300.0 + 273.15;
  const Case cases[] = {
      {"ZEPPV1 below", 4, kR * T / 1.0e-4, 9.0e-5, 1.0e-4},
      {"ZEPHV1 below", 5, (kCv + kR) * T, 9.0e-5, 1.0e-4},
      {"ZEPUV1 below", 6, kCv * T, 9.0e-5, 1.0e-4},
      {"ZEPUV1 at the floor", 6, kCv * T, 1.0e-4, 1.0e-4},
      {"ZEPUV1 above", 6, kCv * T, 0.05, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> volumes;
    hwprops::SolverRecord s{};
    NewtonVariables n{c.VI1, c.VI2, 250.0, 0.0, {}, 0, 0};
    hwprops::solve_pair(
        hwprops::kPairs[c.row], s, n,
        [&](double t, double v) {
          volumes.push_back(v);
          return ideal_gas(t, v);
        },
        [](hwprops::SolverRecord&, double, double, std::int32_t) {},
        [](const NoConvergenceReport&) { ADD_FAILURE() << "gave up"; });
    EXPECT_LE(n.L, 1000);
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_EQ(volumes.front(), c.VI2);
    EXPECT_EQ(volumes.back(), c.VO2);
    EXPECT_EQ(n.VO2, c.VO2);
    EXPECT_NEAR(n.VO1, 300.0, 1.0e-6);
  }
}

TEST(PairSolvers, EnergyVolumePairConvergesTenTimesTighterThanEnthalpyVolume) {
  // A fake whose first evaluation misses the given value by the relative amount miss and whose
  // later evaluations hit it: 5e-7 meets the enthalpy pair's 1e-6 but not the energy pair's 1e-7,
  // which needs one more evaluation; 5e-8 meets both on the first step call.
  struct Case {
    const char* name;
    std::size_t row;
    double miss;
    std::int32_t L;
  };
  const Case cases[] = {
      {"ZEPHV1 at 5e-7", 5, 5.0e-7, 2},
      {"ZEPUV1 at 5e-7", 6, 5.0e-7, 3},
      {"ZEPHV1 at 5e-8", 5, 5.0e-8, 2},
      {"ZEPUV1 at 5e-8", 6, 5.0e-8, 2},
  };
  constexpr double kGiven = 1.0e6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int evaluations = 0;
    // Z1 = Z2 = 0: both residuals are Z minus the given value; Z11 = -1 makes DF1DT = TK.
    auto evaluate = [&](double, double) {
      ++evaluations;
      const double Z = evaluations == 1 ? kGiven * (1.0 + c.miss) : kGiven;
      return FreeEnergy{Z, 0.0, 0.0, -1.0, 0.0, 1.0};
    };
    hwprops::SolverRecord s{};
    NewtonVariables n{kGiven, 0.05, 300.0, 0.0, {}, 0, 0};
    hwprops::solve_pair(
        hwprops::kPairs[c.row], s, n, evaluate,
        [](hwprops::SolverRecord&, double, double, std::int32_t) {},
        [](const NoConvergenceReport&) { ADD_FAILURE() << "gave up"; });
    EXPECT_EQ(n.L, c.L);
  }
}

}  // namespace
