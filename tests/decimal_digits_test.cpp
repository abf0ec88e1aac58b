// The decimal digits every E, D and F field starts from, and the exponent fields built on them.
//
// The digits: the scaled conversion (a multiplication
// by a power of ten in extended precision) must give exactly the digits and exponent of the
// correctly rounded 16-digit conversion, std::to_chars(|x|, scientific, 15), for every double:
// the fields of both programs print them. Checked over random doubles of every binade the scaled
// conversion serves and beyond it, and at the places where it is most likely to slip: exact powers
// of ten and their neighbours, values whose 17th digit is a 5 (the rounding midpoint), values that
// round up into a new decade (9.9999999999999995...), and the ends of its range.
//
// The exponent fields round the 16-digit integer directly; they must give the text that half-up
// rounding of the digit string (round_half_up) gives, for every number of digits.
#include <recordio/fields.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <bit>
#include <string>
#include <system_error>

namespace {

using recordio::decimal_digits;
using recordio::Digits;

// The reference: 16 correctly rounded significant digits by std::to_chars, trailing zeros dropped.
std::string reference(double x, int& exponent) {
  if (x == 0.0) {
    exponent = 0;
    return "0";
  }
  char buf[40];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 15);
  *res.ptr = '\0';
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 15);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(buf + 18) + 1;  // after "d.ddddddddddddddde"
  return digits;
}

// The first double where decimal_digits disagrees with the reference, and how many did.
struct Mismatch {
  long count = 0;
  double x = 0;
  std::string got, want;
};

void check(double x, Mismatch& m) {
  int want_exponent = 0;
  const std::string want = reference(x, want_exponent);
  const Digits d = decimal_digits(x);
  const std::string got(d.digit.data(), static_cast<std::size_t>(d.count));
  if (got != want || d.exponent != want_exponent) {
    if (m.count == 0) {
      m.x = x;
      m.got = got + " e" + std::to_string(d.exponent);
      m.want = want + " e" + std::to_string(want_exponent);
    }
    ++m.count;
  }
}

void expect_none(const Mismatch& m) {
  EXPECT_EQ(m.count, 0) << "first at " << m.x << " (" << std::hexfloat << m.x << std::defaultfloat
                        << "): got " << m.got << ", want " << m.want;
}

TEST(DecimalDigits, SameAsTheCorrectlyRoundedConversionForRandomDoubles) {
  std::mt19937_64 rng(1234);
  Mismatch m;
  // Every binade from 1e-15 to 1e30, the scaled conversion's range and a margin on both sides.
  for (int n = 0; n < 1000000; ++n) {
    const double mantissa = 1.0 + static_cast<double>(rng() >> 11) * 0x1p-53;
    const int e = static_cast<int>(rng() % 150) - 50;
    check(std::ldexp(mantissa, e), m);
  }
  // Random bit patterns over the whole range of doubles.
  for (int n = 0; n < 200000; ++n) {
    const double x = std::bit_cast<double>(rng() & 0x7fffffffffffffffu);
    if (std::isfinite(x)) check(x, m);
  }
  expect_none(m);
}

TEST(DecimalDigits, SameAsTheCorrectlyRoundedConversionAtHardCases) {
  Mismatch m;
  for (int k = -40; k <= 40; ++k) {
    const double p = std::pow(10.0, k);  // the double nearest 10^k
    double x = p;
    for (int step = 0; step < 20; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 40; ++step) {
      check(x, m);
      x = std::nextafter(x, std::numeric_limits<double>::infinity());
    }
  }
  // Doubles nearest to 17-digit decimals ending in 5, and in 49999 and 50001 patterns: their
  // 16-digit rounding is decided in the last places.
  std::mt19937_64 rng(99);
  for (int n = 0; n < 200000; ++n) {
    const std::uint64_t body = 1000000000000000u + rng() % 9000000000000000u;
    const int exponent = static_cast<int>(rng() % 50) - 20;
    for (const char* tail : {"5", "49999", "50001", "4999999", "5000001"}) {
      const std::string text = std::to_string(body) + tail + "e" + std::to_string(exponent);
      double x = 0;
      std::from_chars(text.data(), text.data() + text.size(), x);
      check(x, m);
    }
  }
  // Up through nines into the next decade: 9.9999999999999995 and its neighbours.
  for (int k = -12; k <= 26; ++k) {
    const std::string text = "9.9999999999999995e" + std::to_string(k);
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    for (int step = -5; step <= 5; ++step) {
      double y = x;
      for (int s = 0; s < std::abs(step); ++s) y = std::nextafter(y, step < 0 ? 0.0 : 1e300);
      check(y, m);
    }
  }
  // The ends of the scaled conversion's range, and the smallest and largest doubles.
  for (const double x : {0x1p-39, std::nextafter(0x1p-39, 0.0), 1e26, std::nextafter(1e26, 1e300),
                         5e-324, std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::max(), 0.1 + 0.2, 2.675, 5.0e-7}) {
    check(x, m);
    check(-x, m);
  }
  expect_none(m);
}

// The text of Ew.d from the digit string: sign, point, d digits rounded half-up, letter, exponent.
std::string exponent_text(double x, int w, int d) {
  const Digits r = recordio::round_half_up(decimal_digits(x), d);
  std::string t = x < 0 ? "-." : ".";
  for (int k = 1; k <= d; ++k) t += k <= r.count ? r.digit[static_cast<std::size_t>(k - 1)] : '0';
  const int p = r.exponent;
  const bool wide = p > 99 || p < -99;
  if (!wide) t += 'E';
  t += p < 0 ? '-' : '+';
  const int a = std::abs(p);
  if (wide) t += static_cast<char>('0' + a / 100);
  t += static_cast<char>('0' + a / 10 % 10);
  t += static_cast<char>('0' + a % 10);
  if (static_cast<int>(t.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - t.size(), ' ') + t;
}

TEST(ExponentField, SameTextAsHalfUpRoundingOfTheDigitString) {
  std::mt19937_64 rng(4321);
  long differ = 0;
  std::string first;
  auto check = [&](double x, int d) {
    const int w = d + 7;
    const std::string got = recordio::exponent_field(x, w, d, 'E');
    const std::string want = exponent_text(x, w, d);
    if (got != want && differ++ == 0) first = std::to_string(x) + " E" + std::to_string(w) + "." +
                                              std::to_string(d) + ": " + got + " vs " + want;
  };
  for (int n = 0; n < 300000; ++n) {
    const double mantissa = 1.0 + static_cast<double>(rng() >> 11) * 0x1p-53;
    const double x = std::ldexp(mantissa, static_cast<int>(rng() % 800) - 400);
    check((rng() & 1) ? x : -x, 1 + static_cast<int>(rng() % 20));
  }
  // Values that round up through nines at every digit count, and zero.
  for (int d = 0; d <= 20; ++d) {
    for (const double x : {9.9999999999999995, 0.99999999996, 99999999.5, 9.5, 0.0, -0.0, 1e100,
                           9.99999995e-100, 273.15, -0.00123}) {
      check(x, d);
    }
  }
  EXPECT_EQ(differ, 0) << first;
}

}  // namespace
