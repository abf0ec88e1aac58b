#include "recordio/fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

}  // namespace

Digits decimal_digits(double x) noexcept {
  if (x == 0.0) return zero_digits();
  // "d.ddddddddddddddde+XX": 16 correctly rounded significant digits and the exponent of d.
  char buf[32];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 15);
  Digits r;
  r.digit[0] = buf[0];
  std::memcpy(r.digit.data() + 1, buf + 2, 15);
  r.count = 16;
  while (r.digit[static_cast<std::size_t>(r.count - 1)] == '0') --r.count;
  const char* e = buf + 18;  // after 'e'
  const bool minus = *e == '-';
  int exp10 = 0;
  for (const char* c = e + 1; c < res.ptr; ++c) exp10 = exp10 * 10 + (*c - '0');
  r.exponent = (minus ? -exp10 : exp10) + 1;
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
  const Digits r = round_half_up(decimal_digits(x), d);
  const bool negative = x < 0.0;  // false for -0.0: zero has no sign
  const int p = r.exponent;
  const bool wide = p > 99 || p < -99;
  // sign, point, d digits, then letter + sign + 2 digits or sign + 3 digits
  const int len = (negative ? 1 : 0) + 1 + d + 4;
  if (len > w) {
    fill(out, w, '*');
    return;
  }
  fill(out, w - len, ' ');
  char* c = out + (w - len);
  if (negative) *c++ = '-';
  *c++ = '.';
  for (int k = 1; k <= d; ++k) *c++ = digit_at(r, k);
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
