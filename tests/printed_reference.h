// Comparison of a computed value with a reference value printed to a number of significant
// digits: the two must agree to within half a unit of the last printed digit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace hwtest {

// The reference tables of the property library print ten significant digits and drop trailing
// zeros (-465693.91 stands for -465693.9100, 1604203.0 for 1604203.000).
inline constexpr int kPrintedDigits = 10;

// Half a unit in the last of `digits` significant digits of `printed`, plus a relative 1e-15 for
// the binary representation of the printed decimal itself.
inline double half_unit(double printed, int digits) {
  const double magnitude = std::fabs(printed);
  const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  return 0.5 * std::pow(10.0, exponent - digits + 1) + magnitude * 1e-15;
}

inline ::testing::AssertionResult MatchesPrinted(const char* actual_expr, const char* printed_expr,
                                                 double actual, double printed) {
  const double tolerance = half_unit(printed, kPrintedDigits);
  if (std::fabs(actual - printed) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  char text[256];
  std::snprintf(text, sizeof text, "%s = %.17g does not round to %s = %.*g (tolerance %.3g)",
                actual_expr, actual, printed_expr, kPrintedDigits, printed, tolerance);
  return ::testing::AssertionFailure() << text;
}

}  // namespace hwtest

// EXPECT_PRINTED(actual, printed): actual rounds to the printed reference value.
#define EXPECT_PRINTED(actual, printed) EXPECT_PRED_FORMAT2(::hwtest::MatchesPrinted, actual, printed)
