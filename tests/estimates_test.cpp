// The starting estimates: the saturation line, the two region correlations with the reducing
// temperature of each program, and the choice of a starting volume, its branches and fallbacks.
#include <hwprops/hwprops.h>
#include "estimates/estimates.h"
#include <hwprops/legacy.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "printed_reference.h"

namespace {

// The calculator's reducing temperature of the liquid correlation.
constexpr double kTcwCalculator = 647.3;
using hwprops::kReducingTemperatureSingle;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The fixed near-critical volume, 0.7336218 in single precision.
constexpr double kFixedVolume = 0.7336217761039734;

// Restores the process-wide reducing temperature of the liquid correlation after a test.
class LiquidTcwGuard {
 public:
  LiquidTcwGuard() : saved_(hwprops::legacy::liquid_critical_temperature()) {}
  ~LiquidTcwGuard() { hwprops::legacy::set_liquid_critical_temperature(saved_); }
  LiquidTcwGuard(const LiquidTcwGuard&) = delete;
  LiquidTcwGuard& operator=(const LiquidTcwGuard&) = delete;

 private:
  double saved_;
};

// Until a program chooses, the liquid correlation works with the table program's value.
TEST(LiquidCriticalTemperature, DefaultIsTheTableProgramsValue) {
  EXPECT_EQ(hwprops::legacy::liquid_critical_temperature(), 647.2999877929688);
  EXPECT_EQ(kTcwCalculator, 647.3);
}

TEST(SaturationLine, ReferenceValues) {
  struct Case {
    double t, psat, dpsat;
  };
  constexpr Case kCases[] = {
      {-1.45, 597.5639519, 43.64989867},  {0, 663.9100156, 47.91905272},
      {25, 3404.444176, 201.5384655},     {100, 106424.6188, 3773.512415},
      {200, 1604203.0, 33358.97009},      {300, 8778791.961, 123141.8676},
      // Tr = 1: the series gives 21.663 MPa, not exactly the critical pressure.
      {370.74, 21663342.65, 260464.7502},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.t);
    const hwprops::SaturationLine s = hwprops::saturation_line(c.t);
    EXPECT_PRINTED(s.psat, c.psat);
    EXPECT_PRINTED(s.dpsat, c.dpsat);
  }
}

// dpsat against a central difference of psat, over the fitted range and below it (z < -1 under
// -1.44 deg C), where the series is evaluated all the same.
TEST(SaturationLine, DerivativeMatchesCentralDifference) {
  const double h = 1e-3;
  for (const double t : {-40.0, -10.0, -1.45, 0.0, 50.0, 150.0, 250.0, 350.0, 370.74}) {
    SCOPED_TRACE(t);
    const double numeric =
        (hwprops::saturation_line(t + h).psat - hwprops::saturation_line(t - h).psat) / (2 * h);
    const double analytic = hwprops::saturation_line(t).dpsat;
    EXPECT_NEAR(analytic, numeric, 1e-7 * std::fabs(analytic));
  }
}

// Below the fitted range the series stays smooth, positive and rising.
TEST(SaturationLine, BelowTheFittedRangeStaysPositiveAndRising) {
  double previous = 0;
  for (double t = -60; t <= 0; t += 0.5) {
    SCOPED_TRACE(t);
    const hwprops::SaturationLine s = hwprops::saturation_line(t);
    EXPECT_GT(s.psat, previous);
    EXPECT_GT(s.dpsat, 0.0);
    previous = s.psat;
  }
}

// The power (1/Tr - 0.95)^0.4 needs 1/Tr > 0.95, that is t below about 404.63 deg C, and Tr > 0:
// elsewhere both results are quiet NaN, without an invalid operation or a division by zero.
TEST(SaturationLine, UndefinedAboveTheMappingGivesNaN) {
  EXPECT_TRUE(std::isfinite(hwprops::saturation_line(404.6).psat));
  for (const double t : {404.7, 410.0, 1000.0, -273.15, -300.0, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(t);
    std::feclearexcept(FE_ALL_EXCEPT);
    const hwprops::SaturationLine s = hwprops::saturation_line(t);
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    EXPECT_TRUE(std::isnan(s.psat));
    EXPECT_TRUE(std::isnan(s.dpsat));
  }
}

TEST(ZEPSA1, ArgumentOrderIsPressureTemperatureDerivative) {
  double psat = 0;
  const double t = 100;
  double dpsat = 0;
  ZEPSA1(psat, t, dpsat);
  EXPECT_PRINTED(psat, 106424.6188);
  EXPECT_PRINTED(dpsat, 3773.512415);
}

TEST(VapourVolume, ReferenceValues) {
  struct Case {
    double p, t, v;
  };
  constexpr Case kCases[] = {
      {1000, 10, 130.6043438},         {100000, 100, 1.695532494},
      {1000000, 300, 0.2579759156},    {10000000, 400, 0.02640816568},
      {21660000, 371, 0.004813451984},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.p) + " Pa, " + std::to_string(c.t) + " C");
    EXPECT_PRINTED(hwprops::vapour_volume(c.p, c.t), c.v);
  }
}

// The two programs' reducing temperatures: 647.3 in single precision (hwtables) and in double
// precision (hwcalc) move the liquid volume from about the eighth significant digit on.
TEST(LiquidVolume, ReferenceValuesOfBothPrograms) {
  struct Case {
    double p, t, tables, calculator;
  };
  constexpr Case kCases[] = {
      {100000, 20, 0.001001680134, 0.001001680133},
      {100000, 100, 0.001043708865, 0.001043708859},
      {10000000, 300, 0.001397851731, 0.001397851683},
      {20000000, 350, 0.001666159874, 0.001666159737},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.p) + " Pa, " + std::to_string(c.t) + " C");
    EXPECT_PRINTED(hwprops::liquid_volume(c.p, c.t, kReducingTemperatureSingle), c.tables);
    EXPECT_PRINTED(hwprops::liquid_volume(c.p, c.t, kTcwCalculator), c.calculator);
  }
}

// A negative radicand takes Z = Y without a square root. At 10 MPa and 374.15 deg C the radicand
// is about -0.060 and Y about 0.156; the value is an independent evaluation of the correlation.
TEST(LiquidVolume, NegativeRadicandTakesY) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const double v = hwprops::liquid_volume(1e7, 374.15, kReducingTemperatureSingle);
  EXPECT_FALSE(std::fetestexcept(FE_INVALID));
  EXPECT_NEAR(v, 0.0022209611055725768, 1e-12 * v);
}

// Outside their domains (P <= 0 or not finite for the vapour correlation, Z <= 0 for the liquid
// correlation at high temperatures and moderate pressures) both return a quiet NaN.
TEST(RegionVolumes, UndefinedGiveNaN) {
  for (const double p : {0.0, -0.0, -1e5, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(p);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(hwprops::vapour_volume(p, 100)));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  }
  for (const double t : {450.0, 500.0}) {
    SCOPED_TRACE(t);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_TRUE(std::isnan(hwprops::liquid_volume(1e5, t, kReducingTemperatureSingle)));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
  }
}

// ZEPVL1 takes the reducing temperature the program chose at start; ZEPVV1 always works with the
// single-precision value.
TEST(ZEPVL1, UsesTheProcessWideReducingTemperature) {
  LiquidTcwGuard guard;
  const double p = 10000000;
  const double t = 300;
  const double vapour_before = ZEPVV1(p, t);
  EXPECT_PRINTED(ZEPVL1(p, t), 0.001397851731);
  hwprops::legacy::set_liquid_critical_temperature(kTcwCalculator);
  EXPECT_EQ(hwprops::legacy::liquid_critical_temperature(), 647.3);
  EXPECT_PRINTED(ZEPVL1(p, t), 0.001397851683);
  EXPECT_EQ(ZEPVV1(p, t), vapour_before);
  EXPECT_EQ(ZEPVV1(p, t), hwprops::vapour_volume(p, t));
}

struct EstimateCase {
  const char* name;
  double p, t;
  std::int32_t L;
  double v;
  double tolerance;  // 0: the reference is printed to ten digits; else relative
};

// The reference choices (liquid values as the table program computes them), then branches the
// reference table leaves out; their values are independent evaluations of the correlations.
constexpr EstimateCase kEstimates[] = {
    {"vapour below the saturation pressure", 100000, 100, 0, 1.695532494, 0},
    {"liquid above the saturation pressure", 1000000, 100, 0, 0.001043235968, 0},
    {"liquid at 300 C", 15000000, 300, 0, 0.001377912775, 0},
    {"near-critical vapour formula", 21000000, 370, 0, 0.004901722349, 0},
    {"fixed volume above the line and psat", 20000000, 360, 0, 0.7336217761, 0},
    {"fixed volume between Tr 1 and Tr2", 25000000, 371, 0, 0.7336217761, 0},
    {"vapour forced", 100000, 20, 200, 1.284732132, 0},
    {"liquid forced", 100000, 100, 100, 0.001043708865, 0},
    {"vapour at 0.005 C below psat", 611, 0.005, 0, 206.2415953, 0},
    {"liquid below 0 C", 611, -5, 0, 0.001000916604, 0},
    // Tr > Tr2 above the line: the vapour correlation at beta Pa, times beta/P.
    {"supercritical at 400 C", 25e6, 400, 0, 0.012426618307489765, 1e-12},
    {"supercritical at 500 C", 30e6, 500, 0, 0.011893881865334167, 1e-12},
    // Tr exactly Tr2 is not above Tr2; Tr > 1 leaves psat 0, so the fixed volume is chosen.
    {"Tr exactly Tr2", 25e6, 0x1.73624896428f6p+8, 0, kFixedVolume, 1e-15},
    {"Tr just above Tr2", 25e6, 0x1.73624896428f8p+8, 0, 0.011898354037433532, 1e-12},
    // In the near-critical band a pressure below beta Pa is not above the line.
    {"near-critical band below the line", 0.5, 360, 0, 584410.1191805426, 1e-12},
    // 0.0046515 * (21.37/25)^3, the vapour choice above 20 MPa below 370.74 deg C.
    {"vapour forced above 20 MPa", 25e6, 300, 200, 0.0029052704428466883, 1e-12},
};

void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class StartingVolume : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(StartingVolume, ChoosesTheBranch) {
  const EstimateCase& c = GetParam();
  const double v = hwprops::starting_volume(c.p, c.t, c.L, kReducingTemperatureSingle);
  if (c.tolerance == 0) {
    EXPECT_PRINTED(v, c.v);
  } else {
    EXPECT_NEAR(v, c.v, c.tolerance * c.v);
  }
}

INSTANTIATE_TEST_SUITE_P(Branches, StartingVolume, ::testing::ValuesIn(kEstimates),
                         [](const auto& info) {
                           std::string name;
                           for (const char* s = info.param.name; *s != '\0'; ++s) {
                             name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                           }
                           return name;
                         });

// Where a correlation is undefined the estimate falls back to a defined one.
TEST(StartingVolumeFallback, UndefinedCorrelationsFallBack) {
  struct Case {
    const char* name;
    double p, t;
    std::int32_t L;
    double v;
  };
  const Case kCases[] = {
      // No usable pressure (the stale or zero PGIVEN of the pairs without pressure): the fixed
      // near-critical volume, whatever the selector.
      {"zero pressure", 0, 100, 0, kFixedVolume},
      {"zero pressure, liquid", 0, 100, 100, kFixedVolume},
      {"zero pressure, vapour", 0, 100, 200, kFixedVolume},
      {"negative pressure", -1e5, 100, 0, kFixedVolume},
      {"NaN pressure", kNaN, 100, 0, kFixedVolume},
      {"infinite pressure", kInf, 100, 100, kFixedVolume},
      {"NaN temperature", 1e5, kNaN, 0, kFixedVolume},
      // The liquid correlation forced where Z <= 0: the vapour choice takes its place.
      {"liquid forced at 500 C", 1e5, 500, 100, 3.565313065181972},
      // The vapour correlation forced deep in the liquid gives a negative volume: the fixed one
      // takes its place.
      {"vapour forced at 20 C, 10 MPa", 1e7, 20, 200, kFixedVolume},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(hwprops::starting_volume(c.p, c.t, c.L, kReducingTemperatureSingle), c.v, 1e-12 * c.v);
  }
  ASSERT_TRUE(std::isnan(hwprops::liquid_volume(1e5, 500, kReducingTemperatureSingle)));
  ASSERT_LT(hwprops::vapour_volume(1e7, 20), 0.0);
}

// Whatever the pressure, temperature and selector, the iteration gets a finite positive volume.
TEST(StartingVolumeFallback, AlwaysFinitePositive) {
  for (const double p : {-1.0, 0.0, 1.0, 1e3, 1e5, 1e6, 1e7, 2e7, 2.2e7, 2.5e7, 5e7, 1e8, 1e9}) {
    for (const double t : {-300.0, -50.0, -1.0, 0.0, 100.0, 300.0, 346.7, 350.0, 370.0, 370.74,
                           371.0, 380.0, 400.0, 431.0, 500.0, 800.0, 5000.0}) {
      for (const std::int32_t L : {0, 100, 200, -1}) {
        for (const double tcw : {kReducingTemperatureSingle, kTcwCalculator}) {
          const double v = hwprops::starting_volume(p, t, L, tcw);
          EXPECT_TRUE(std::isfinite(v) && v > 0)
              << "P = " << p << ", t = " << t << ", L = " << L << ": " << v;
        }
      }
    }
  }
}

// ZEPES1 reads PGIVEN, writes the volume into VNEW, copies the temperature into TOLD and touches
// nothing else; the liquid volume follows the process-wide reducing temperature.
TEST(ZEPES1, WritesVnewAndToldFromPgiven) {
  LiquidTcwGuard guard;
  const SolvstRecord saved = SOLVST;
  SOLVST.PGIVEN = 1000000;
  SOLVST.TNEW = 100;
  SOLVST.VNEW = -1;
  SOLVST.TOLD = -55;
  const SolvstRecord before = SOLVST;
  const double vi1 = 1.0;
  const double vi2 = 2.0;
  const std::int32_t L = 0;
  ZEPES1(vi1, vi2, SOLVST.TNEW, SOLVST.VNEW, L);
  EXPECT_PRINTED(SOLVST.VNEW, 0.001043235968);
  EXPECT_EQ(SOLVST.TOLD, 100.0);
  EXPECT_EQ(SOLVST.TNEW, 100.0);
  EXPECT_EQ(SOLVST.PGIVEN, before.PGIVEN);
  EXPECT_EQ(SOLVST.VOLD, before.VOLD);
  EXPECT_EQ(SOLVST.F1, before.F1);
  EXPECT_EQ(SOLVST.TOL1, before.TOL1);
  EXPECT_EQ(SOLVST.IPAIR, before.IPAIR);
  EXPECT_EQ(L, 0);

  hwprops::legacy::set_liquid_critical_temperature(kTcwCalculator);
  double vnew = 0;
  const double tnew = 100;
  ZEPES1(vi1, vi2, tnew, vnew, L);
  EXPECT_EQ(vnew, hwprops::starting_volume(1000000, 100, 0, 647.3));
  EXPECT_NE(vnew, SOLVST.VNEW);
  SOLVST = saved;
}

}  // namespace
