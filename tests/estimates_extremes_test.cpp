// The starting volume at pressures far beyond any the correlations were made for: the estimate
// the iteration starts from must still be a finite positive volume. Above about 1e110 Pa the
// near-critical vapour formula 0.0046515 * (21370000 / P)^3 underflows to 0, and the liquid
// correlation overflows to NaN (its terms in the squared and cubed reduced pressure reach +inf and
// -inf together); both must give way to the fixed near-critical volume.

#include <gtest/gtest.h>
#include "estimates/estimates.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The calculator's reducing temperature of the liquid correlation.
constexpr double kTcwCalculator = 647.3;
using hwprops::kReducingTemperatureSingle;

// 0.7336218 in single precision, widened.
constexpr double kFixedVolume = 0.7336217761039734;

struct HugePressure {
  const char* name;
  double p, t;
  std::int32_t L;
};

// Each of these reaches the near-critical formula (P above 20 MPa, t below 370.74 deg C) with a
// pressure at which its cube underflows: directly (L = 200), or after the liquid correlation
// gave NaN (L = 100, and L = 0 below the saturation line's temperature band, where P above psat
// asks for the liquid).
const HugePressure kHuge[] = {
    {"choice at 0 C", 1e308, 0, 0},
    {"liquid forced at 100 C", 1e308, 100, 100},
    {"vapour forced at 100 C", 1e308, 100, 200},
    {"vapour forced at 300 C, 1e200 Pa", 1e200, 300, 200},
    {"largest double at 25 C", std::numeric_limits<double>::max(), 25, 0},
};

TEST(StartingVolumeAtHugePressures, NearCriticalFormulaUnderflowGivesTheFixedVolume) {
  for (const HugePressure& c : kHuge) {
    SCOPED_TRACE(c.name);
    for (const double tcw : {kReducingTemperatureSingle, kTcwCalculator}) {
      EXPECT_EQ(hwprops::starting_volume(c.p, c.t, c.L, tcw), kFixedVolume);
    }
  }
}

// Whatever the selector and temperature, from 1e20 Pa to the largest double.
TEST(StartingVolumeAtHugePressures, AlwaysFinitePositive) {
  for (const double p : {1e20, 1e60, 1e100, 1e110, 1e111, 1e120, 1e200, 1e300, 1e308,
                         std::numeric_limits<double>::max()}) {
    for (const double t :
         {-300.0, -1.0, 0.0, 100.0, 300.0, 350.0, 370.0, 371.0, 400.0, 500.0, 1e5, 1e300}) {
      for (const std::int32_t L : {0, 100, 200}) {
        const double v = hwprops::starting_volume(p, t, L, kReducingTemperatureSingle);
        EXPECT_TRUE(std::isfinite(v) && v > 0)
            << "P = " << p << ", t = " << t << ", L = " << L << ": " << v;
      }
    }
  }
}

}  // namespace
