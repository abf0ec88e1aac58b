// Field rendering of the record writer: the whole text of every I, E, D and F field, leading
// blanks included, compared as a whole so that every blank is visible.
//
// The expected texts follow from the field rules by hand: take the value's 16 correctly rounded
// significant digits, drop trailing zeros, round half-up on that digit string, then lay out sign,
// point, digits and exponent and right-justify in w. They were also checked against a separate
// exact-decimal computation of the same rules (the binary value expanded exactly, rounded to 16
// digits, then quantized half-up).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "recordio/fields.h"

namespace {

using recordio::decimal_digits;
using recordio::Digits;
using recordio::exponent_field;
using recordio::fixed_field;
using recordio::integer_field;
using recordio::round_half_up;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct IntegerCase {
  int w;
  std::int32_t x;
  const char* field;
};

// Iw: sign and digits, right-justified; asterisks when the text is longer than w.
TEST(IntegerField, WholeFields) {
  const IntegerCase cases[] = {
      {5, 1001, " 1001"},
      {5, 0, "    0"},
      {5, -42, "  -42"},
      {5, 123456, "*****"},
      {4, 1001, "1001"},                   // exactly fills the field
      {1, 0, "0"},
      {1, -1, "*"},                        // the sign needs a column too
      {11, INT32_MIN, "-2147483648"},      // magnitude not representable as int32
      {10, INT32_MIN, "**********"},
      {10, INT32_MAX, "2147483647"},
      {2, -10, "**"},                      // a K of -10 in the I2 column of the input table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("I" + std::to_string(c.w) + " of " + std::to_string(c.x));
    EXPECT_EQ(integer_field(c.x, c.w), c.field);
  }
}

struct RealCase {
  char item;  // 'E', 'D' or 'F'
  int w;
  int d;
  double x;
  const char* field;
};

std::string render(const RealCase& c) {
  return c.item == 'F' ? fixed_field(c.x, c.w, c.d) : exponent_field(c.x, c.w, c.d, c.item);
}

std::string item_name(const RealCase& c) {
  return std::string(1, c.item) + std::to_string(c.w) + "." + std::to_string(c.d);
}

void check(const RealCase* begin, const RealCase* end) {
  for (const RealCase* c = begin; c != end; ++c) {
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", c->x);
    SCOPED_TRACE(item_name(*c) + " of " + value);
    EXPECT_EQ(render(*c), c->field);
  }
}

// The examples of whole fields that define the layout of every real field.
TEST(RealField, ReferenceExamples) {
  const RealCase cases[] = {
      {'E', 20, 8, 101325.0, "       .10132500E+06"},
      {'E', 20, 8, -1234.5678, "      -.12345678E+04"},
      {'E', 20, 8, 0.0, "       .00000000E+00"},
      {'E', 20, 8, 9.9999999996, "       .10000000E+02"},
      {'E', 20, 8, 1.0E-120, "       .10000000-119"},
      {'D', 15, 8, 273.15, "  .27315000D+03"},
      {'D', 15, 8, -0.00123, " -.12300000D-02"},
      {'F', 14, 4, 101325.0, "   101325.0000"},
      {'F', 14, 6, 0.001, "       .001000"},
      {'F', 14, 4, -0.5, "        -.5000"},
      {'F', 14, 6, -2.5E-7, "      -.000000"},
      {'F', 14, 6, 5.0E-7, "       .000001"},
      {'F', 14, 4, 1.0E12, "**************"},
  };
  check(std::begin(cases), std::end(cases));
}

// The exponent keeps its letter from -99 to 99 and drops it, taking three digits, outside.
TEST(RealField, ExponentRange) {
  const RealCase cases[] = {
      {'E', 20, 8, 1.0E98, "       .10000000E+99"},   // p = 99
      {'E', 20, 8, 1.0E99, "       .10000000+100"},   // p = 100
      {'E', 20, 8, 1.0E100, "       .10000000+101"},
      {'E', 20, 8, 1.0E-99, "       .10000000E-98"},
      {'E', 20, 8, 1.0E-100, "       .10000000E-99"},  // p = -99
      {'E', 20, 8, -1.0E-120, "      -.10000000-119"},
      // The carry of the rounding lifts p from 99 to 100: the letter goes too.
      {'E', 20, 8, 9.999999999E98, "       .10000000+100"},
      {'D', 15, 8, DBL_MAX, "  .17976931+309"},
      {'D', 15, 8, -DBL_MAX, " -.17976931+309"},
      // Subnormals: 1e-320 is held as 9.99988867182683...e-321, the smallest one as 4.94e-324.
      {'E', 20, 8, 1e-320, "       .99998887-320"},
      {'D', 15, 8, 1e-320, "  .99998887-320"},
      {'D', 15, 8, 5e-324, "  .49406565-323"},
  };
  check(std::begin(cases), std::end(cases));
}

// Rounding works half-up on the 16-digit string, not on the binary value and not on the
// shortest digits that would read back as the same double.
TEST(RealField, HalfUpOnSixteenDigits) {
  const RealCase cases[] = {
      // 2.675 is held as 2.67499999999999982...; its 16 digits are 2675 exactly.
      {'E', 10, 3, 2.675, "  .268E+01"},
      {'F', 5, 2, 2.675, " 2.68"},
      // 0.15 is held as 0.149999999999999994...; 0.95 as 0.949999999999999955...
      {'F', 4, 1, 0.15, "  .2"},
      {'F', 4, 1, 0.95, " 1.0"},        // the carry adds an integer digit
      {'F', 4, 1, 9.96, "10.0"},
      {'F', 4, 1, 99.96, "****"},       // the carry makes the text too long
      {'F', 14, 4, -99999.99995, "  -100000.0000"},  // held as -99999.9999499999976...
      {'E', 20, 8, -0.00999999995, "      -.10000000E-01"},  // held as 0.00999999994999999954
      // Held as 9.99999994999999941...: 16 digits 9999999949999999 round down, although the
      // shortest digits 999999995 would round up.
      {'E', 20, 8, 9.99999995, "       .99999999E+01"},
      {'D', 15, 8, 9999.99995, "  .99999999D+04"},
      {'E', 8, 2, 0.125, " .13E+00"},   // an exact tie goes up, not to even
      {'F', 4, 0, 12.5, " 13."},
      // 0.1 + 0.2 is 0.30000000000000004 to 17 digits; only 16 exist here.
      {'E', 25, 17, 0.1 + 0.2, "   .30000000000000000E+00"},
      {'F', 20, 17, 0.1 + 0.2, "  .30000000000000000"},
      {'F', 14, 6, 1.0 / 3.0, "       .333333"},
  };
  check(std::begin(cases), std::end(cases));
}

// Sign, zero and the digits of the integer part in the fixed-point form.
TEST(RealField, FixedPointLayout) {
  const RealCase cases[] = {
      // The first digit decides when p + d is 0; p + d below 0 gives zero.
      {'F', 14, 6, 4.9E-7, "       .000000"},
      {'F', 14, 6, 5.0E-8, "       .000000"},
      {'F', 14, 6, 1e-320, "       .000000"},
      {'F', 14, 6, -1e-320, "      -.000000"},  // negative rounding to zero keeps its "-"
      {'F', 6, 2, -0.0, "   .00"},              // an exact zero has no sign
      // d = 0 with a zero integer part puts a lone 0 before the point.
      {'F', 3, 0, 0.5, " 1."},
      {'F', 3, 0, 0.4, " 0."},
      {'F', 3, 0, -0.4, "-0."},
      {'F', 3, 0, 0.0, " 0."},
      {'F', 7, 3, 123.456, "123.456"},           // exactly fills the field
      {'F', 6, 3, 123.456, "******"},
      // 2^70 = 1180591620717411303424: digits beyond the 16th print as 0.
      {'F', 25, 0, 1180591620717411303424.0, "  1180591620717411000000."},
      {'F', 14, 4, DBL_MAX, "**************"},
  };
  check(std::begin(cases), std::end(cases));
}

// The exponent text is at most d + 6 characters and a minus sign takes one blank.
TEST(RealField, ExponentWidth) {
  const RealCase cases[] = {
      {'E', 9, 3, -2.675, "-.268E+01"},
      {'E', 8, 3, -2.675, "********"},
      {'E', 8, 3, 2.675, ".268E+01"},
      {'E', 20, 8, -0.0, "       .00000000E+00"},  // no sign on a negative zero
  };
  check(std::begin(cases), std::end(cases));
}

// NaN and the infinities print as text, right-justified, or as asterisks when too wide.
TEST(RealField, NonFiniteValues) {
  const RealCase cases[] = {
      {'E', 20, 8, kNaN, "                 NaN"},
      {'E', 20, 8, -kNaN, "                 NaN"},
      {'E', 20, 8, -kInf, "                -Inf"},
      {'D', 4, 1, kInf, " Inf"},
      {'E', 3, 1, -kInf, "***"},
      {'F', 14, 6, kNaN, "           NaN"},
      {'F', 3, 1, kInf, "Inf"},
      {'F', 4, 1, -kInf, "-Inf"},
      {'F', 3, 1, -kInf, "***"},
  };
  check(std::begin(cases), std::end(cases));
}

// E20.8 and D15.8 hold every finite double, and the printed digits read back to the value within
// half a unit of the eighth digit (the 16-digit step adds at most a unit of the 16th).
TEST(RealField, ExponentFieldsReadBackOverWholeRange) {
  std::mt19937_64 bits(20240611);
  for (int k = 0; k < 20000; ++k) {
    double x;
    const std::uint64_t pattern = bits();
    std::memcpy(&x, &pattern, sizeof x);
    if (!std::isfinite(x)) continue;
    for (const char letter : {'E', 'D'}) {
      const int w = letter == 'E' ? 20 : 15;
      const std::string field = exponent_field(x, w, 8, letter);
      SCOPED_TRACE(field);
      ASSERT_EQ(field.size(), static_cast<std::size_t>(w));
      ASSERT_EQ(field.find('*'), std::string::npos);
      // ".dddddddd" then "E+nn" or "+nnn": rebuild a C number from it.
      const std::size_t point = field.find('.');
      ASSERT_NE(point, std::string::npos);
      const std::string mantissa = field.substr(0, point + 9);
      std::string exponent = field.substr(point + 9);
      if (exponent[0] == letter) exponent.erase(0, 1);
      ASSERT_TRUE(exponent.size() == 3 || exponent.size() == 4);
      const int p = std::stoi(exponent);
      EXPECT_EQ(exponent.size() == 4, p > 99 || p < -99);
      const long double back = std::strtold((mantissa + "e" + std::to_string(p)).c_str(), nullptr);
      const long double unit = std::pow(10.0L, p - 8);
      EXPECT_LE(std::fabs(back - static_cast<long double>(x)), 0.5L * unit * (1 + 1e-7L));
      // A nonzero value has a nonzero first digit.
      if (x != 0.0) {
        EXPECT_NE(field[point + 1], '0');
      }
    }
  }
}

struct DigitsCase {
  double x;
  const char* digits;
  int exponent;
};

// decimal_digits: |x| = 0.d1 d2 ... times 10^p, at most 16 digits, no trailing zeros.
TEST(DecimalDigits, SixteenDigitsWithoutTrailingZeros) {
  const DigitsCase cases[] = {
      {273.15, "27315", 3},
      {-1234.5678, "12345678", 4},
      {0.001, "1", -2},
      {0.1 + 0.2, "3", 0},
      {0.0, "0", 0},
      {-0.0, "0", 0},
      {1.0E22, "1", 23},
      {DBL_MAX, "1797693134862316", 309},
      {5e-324, "4940656458412465", -323},
      {9.99999995, "9999999949999999", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    const Digits d = decimal_digits(c.x);
    EXPECT_EQ(std::string(d.digit.data(), static_cast<std::size_t>(d.count)), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
}

struct RoundCase {
  double x;
  int n;
  const char* digits;
  int exponent;
};

// round_half_up: the carry through nines, the carry out of the first digit, and n = 0.
TEST(DecimalDigits, HalfUpRounding) {
  const RoundCase cases[] = {
      {2.675, 3, "268", 1},
      {2.675, 4, "2675", 1},     // nothing to round
      {2.675, 9, "2675", 1},
      {0.10049, 3, "1", 0},      // 100|49 stays 100, its trailing zeros are dropped
      {0.1095, 3, "11", 0},      // 109|5 -> 110
      {0.9999, 2, "1", 1},       // carry out of the first digit
      {0.95, 0, "1", 1},         // n = 0: the first digit decides
      {0.45, 0, "0", 0},         // ... and a result without digits is zero
      {0.45, -1, "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.n));
    const Digits d = round_half_up(decimal_digits(c.x), c.n);
    EXPECT_EQ(std::string(d.digit.data(), static_cast<std::size_t>(d.count)), c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
  }
}

}  // namespace
