#include "recordio/fields.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace recordio {
namespace {

void fill(char* out, int n, char c) noexcept {
  for (int k = 0; k < n; ++k) out[k] = c;
}

constexpr Digits zero_digits() noexcept {
  Digits z;
  z.digit[0] = '0';
  z.count = 1;
  z.exponent = 0;
  return z;
}

// Digit k (1-based) of the string; positions outside the available digits print as 0.
char digit_at(const Digits& digits, int k) noexcept {
  return k >= 1 && k <= digits.count ? digits.digit[static_cast<std::size_t>(k - 1)] : '0';
}

// Not covered by the field rules: NaN and the infinities print as "NaN", "Inf" and "-Inf",
// right-justified like any other text, and as asterisks when the field is narrower. Returns
// false (writing nothing) for a finite x.
bool put_non_finite(char* out, double x, int w) noexcept {
  const char* text = nullptr;
  int len = 0;
  if (std::isnan(x)) {
    text = "NaN";
    len = 3;
  } else if (std::isinf(x)) {
    text = x > 0 ? "Inf" : "-Inf";
    len = x > 0 ? 3 : 4;
  } else {
    return false;
  }
  if (len > w) {
    fill(out, w, '*');
    return true;
  }
  fill(out, w - len, ' ');
  for (int k = 0; k < len; ++k) out[w - len + k] = text[k];
  return true;
}

std::string field(int w, auto put) {
  if (w <= 0) return {};
  std::string s(static_cast<std::size_t>(w), ' ');
  put(s.data());
  return s;
}


// 10^0 .. 10^27, every one exact in the 64-bit significand of long double (5^27 < 2^64).
constexpr std::array<long double, 28> kPowersOfTen{
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// "00", "01", ..., "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The long double of x86: a 64-bit significand with its leading bit explicit, stored first, and
// rounded to 64 bits (the precision the processor keeps unless a program sets it lower).
inline constexpr bool kX87Extended = std::numeric_limits<long double>::digits == 64 &&
                                     std::endian::native == std::endian::little;

// |x| = n * 10^(p - 16), with n the 16 correctly rounded significant digits as an integer
// (10^15 <= n < 10^16); n = 0 and p = 0 for zero.
struct Decimal16 {
  std::uint64_t n;
  int p;
};

constexpr std::array<std::uint64_t, 17> kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, 17> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

// The 16 correctly rounded digits of a magnitude m in [2^-39, 1e26] (from about 1.8e-12) without a
// general conversion: m * 10^s in long double (one rounding, 2^-64 relative, so within 0.0006 of
// the exact value when it lies in [1e15, 1e16)), rounded to the nearest integer n. That n is the
// exact value's nearest integer unless the exact value lies within 0.0006 of a half, so the scaled
// value's distance from the half decides: within 0.001 of it (about one magnitude in 500), or
// without the x86 extended type, the answer is left to the general conversion (false).
bool scaled_decimal(double m, Decimal16& r) noexcept {
  if constexpr (!kX87Extended) {
    return false;
  } else {
    if (!(m >= 0x1p-39 && m <= 1e26)) return false;  // keeps 15 - k within 0..27
    // floor(log10 m) is k or k + 1, with k from the binary exponent: floor(e * log10(2)).
    const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(m) >> 52) & 0x7ff) - 1023;
    int k = (e2 * 78913) >> 18;
    auto scaled = [m](int s) {
      const long double lm = m;
      return s >= 0 ? lm * kPowersOfTen[static_cast<std::size_t>(s)]
                    : lm / kPowersOfTen[static_cast<std::size_t>(-s)];
    };
    long double y = scaled(15 - k);
    if (y >= 1e16L) {
      ++k;
      y = scaled(15 - k);
    }
    // Adding 2^63 rounds y (below 2^54) to an integer n, which is then the significand less 2^63.
    constexpr long double kShift = 0x1p63L;
    const long double shifted = y + kShift;
    const long double off = y - (shifted - kShift);
    if (std::fabs(std::fabs(off) - 0.5L) < 1e-3L) return false;
    std::uint64_t significand = 0;
    std::memcpy(&significand, &shifted, sizeof significand);
    r.n = significand - (std::uint64_t{1} << 63);
    r.p = k + 1;
    if (r.n == kIntegerPowersOfTen[16]) {  // the rounding carried into a 17th digit
      r.n = kIntegerPowersOfTen[15];
      ++r.p;
    }
    return true;
  }
}

// The general conversion: std::to_chars gives "d.ddddddddddddddde+XX", 16 correctly rounded
// significant digits and the exponent of d.
Decimal16 converted_decimal(double m) noexcept {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, 15);
  std::uint64_t n = static_cast<std::uint64_t>(buf[0] - '0');
  for (int i = 2; i < 17; ++i) n = n * 10 + static_cast<std::uint64_t>(buf[i] - '0');
  const char* e = buf + 18;  // after 'e'
  const bool minus = *e == '-';
  int exp10 = 0;
  for (const char* c = e + 1; c < res.ptr; ++c) exp10 = exp10 * 10 + (*c - '0');
  return {n, (minus ? -exp10 : exp10) + 1};
}

Decimal16 decimal16(double x) noexcept {
  if (x == 0.0) return {0, 0};
  const double m = std::fabs(x);
  Decimal16 r;
  if (scaled_decimal(m, r)) return r;
  return converted_decimal(m);
}

// Writes the count decimal digits of v (below 10^count) at out, leading zeros included.
void put_digits(char* out, std::uint64_t v, int count) noexcept {
  int k = count;
  while (k >= 2) {
    const std::uint64_t two = v % 100u;
    v /= 100u;
    k -= 2;
    out[k] = kDigitPairs[static_cast<std::size_t>(2 * two)];
    out[k + 1] = kDigitPairs[static_cast<std::size_t>(2 * two + 1)];
  }
  if (k == 1) out[0] = static_cast<char>('0' + v % 10u);
}

}  // namespace

Digits decimal_digits(double x) noexcept {
  const Decimal16 d = decimal16(x);
  if (d.n == 0) return zero_digits();
  Digits r;
  put_digits(r.digit.data(), d.n, 16);
  r.count = 16;
  while (r.digit[static_cast<std::size_t>(r.count - 1)] == '0') --r.count;
  r.exponent = d.p;
  return r;
}

Digits round_half_up(const Digits& digits, int n) noexcept {
  if (n >= digits.count) return digits;
  if (n < 0) return zero_digits();
  Digits r = digits;
  r.count = n;
  if (digits.digit[static_cast<std::size_t>(n)] >= '5') {
    int k = n - 1;
    while (k >= 0 && r.digit[static_cast<std::size_t>(k)] == '9') --k;
    if (k < 0) {
      // Carry out of the first digit: 1 followed by zeros, one place higher.
      r.digit[0] = '1';
      r.count = 1;
      r.exponent = digits.exponent + 1;
      return r;
    }
    ++r.digit[static_cast<std::size_t>(k)];
    r.count = k + 1;  // the nines after it became zeros
  }
  while (r.count > 0 && r.digit[static_cast<std::size_t>(r.count - 1)] == '0') --r.count;
  return r.count == 0 ? zero_digits() : r;
}

void put_integer_field(char* out, std::int32_t x, int w) noexcept {
  const bool negative = x < 0;
  // Unsigned magnitude, so that -2147483648 needs no special case.
  std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(x) : static_cast<std::uint32_t>(x);
  int ndigits = 1;
  for (std::uint32_t m = magnitude; m >= 10; m /= 10) ++ndigits;
  const int len = (negative ? 1 : 0) + ndigits;
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  char* end = out + w;
  for (int k = 0; k < ndigits; ++k) {
    *--end = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (negative) *--end = '-';
}

void put_exponent_field(char* out, double x, int w, int d, char letter) noexcept {
  if (put_non_finite(out, x, w)) return;
  const bool negative = x < 0.0;  // false for -0.0: zero has no sign
  // sign, point, d digits, then letter + sign + 2 digits or sign + 3 digits
  const int len = (negative ? 1 : 0) + 1 + d + 4;
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  // Half-up rounding to d digits, on the 16-digit integer: the dropped digits are at least half a
  // unit of the last kept one exactly when the digit after it is 5 or more.
  const Decimal16 dec = decimal16(x);
  std::uint64_t kept = 0;  // the d digits (d < 16), or all 16 digits (d >= 16)
  int p = dec.p;
  if (dec.n != 0 && d >= 1 && d < 16) {
    const std::uint64_t unit = kIntegerPowersOfTen[static_cast<std::size_t>(16 - d)];
    kept = dec.n / unit;
    if (dec.n % unit >= unit / 2) ++kept;
    if (kept == kIntegerPowersOfTen[static_cast<std::size_t>(d)]) {  // carried out of the first digit
      kept = kIntegerPowersOfTen[static_cast<std::size_t>(d - 1)];
      ++p;
    }
  } else if (dec.n != 0 && d >= 16) {
    kept = dec.n;
  } else if (dec.n != 0) {
    // No digits at all: only the carry out of the first digit remains of the value.
    p = dec.n >= 5 * kIntegerPowersOfTen[15] ? dec.p + 1 : 0;
  } else {
    p = 0;
  }
  const bool wide = p > 99 || p < -99;
  fill(out, w - len, ' ');
  char* c = out + (w - len);
  if (negative) *c++ = '-';
  *c++ = '.';
  if (d < 16) {
    put_digits(c, kept, d);
    c += d;
  } else {
    put_digits(c, kept, 16);
    c += 16;
    fill(c, d - 16, '0');  // digits beyond the sixteenth print as 0
    c += d - 16;
  }
  if (!wide) *c++ = letter;
  *c++ = p < 0 ? '-' : '+';
  const int magnitude = p < 0 ? -p : p;
  if (wide) *c++ = static_cast<char>('0' + magnitude / 100);
  *c++ = static_cast<char>('0' + magnitude / 10 % 10);
  *c++ = static_cast<char>('0' + magnitude % 10);
}

void put_fixed_field(char* out, double x, int w, int d) noexcept {
  if (put_non_finite(out, x, w)) return;
  const Digits digits = decimal_digits(x);
  const bool negative = x < 0.0;  // kept even when the value rounds to zero
  // Rounding at the (p + d)-th digit: for p + d = 0 the first digit decides whether one unit of
  // the last place results, for p + d < 0 the result is zero.
  const Digits r = round_half_up(digits, digits.exponent + d);
  const int p = r.exponent;  // 0 for a zero result
  const int integer_digits = p > 0 ? p : 0;
  // With no decimals and no integer digits a lone "0" stands before the point.
  const int lead_zero = integer_digits == 0 && d == 0 ? 1 : 0;
  const int len = (negative ? 1 : 0) + integer_digits + lead_zero + 1 + d;
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  char* c = out + (w - len);
  if (negative) *c++ = '-';
  for (int k = 1; k <= integer_digits; ++k) *c++ = digit_at(r, k);
  if (lead_zero) *c++ = '0';
  *c++ = '.';
  for (int j = 1; j <= d; ++j) *c++ = digit_at(r, p + j);
}

std::string integer_field(std::int32_t x, int w) {
  return field(w, [&](char* out) { put_integer_field(out, x, w); });
}

std::string exponent_field(double x, int w, int d, char letter) {
  return field(w, [&](char* out) { put_exponent_field(out, x, w, d, letter); });
}

std::string fixed_field(double x, int w, int d) {
  return field(w, [&](char* out) { put_fixed_field(out, x, w, d); });
}

}  // namespace recordio
