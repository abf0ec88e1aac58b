// Conversion of a value's text for an integer or a double destination: the integer forms with a
// base, the real forms with E, D or a bare sign before the exponent, and the range of each.
#include "input/numeric.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "input/text.h"

namespace recordio {
namespace {

using input::is_digit;
using input::make_failure;
using input::quoted;

// Only this many characters of a real value are meaningful; a longer one is refused.
constexpr std::size_t kRealLength = 100;

// The value of a digit in any base up to 36 (letters in either case), or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// Text and complex constants start like this; neither destination type takes them.
bool starts_text_or_complex(std::string_view text) {
  return !text.empty() && (text.front() == '\'' || text.front() == '(');
}

ReadFailure text_or_complex(std::string_view text) {
  return make_failure(6504, "the value " + quoted(text) +
                                " is a text or a complex number, but a number was expected");
}

}  // namespace

Parsed<std::int32_t> parse_integer(std::string_view text) {
  if (starts_text_or_complex(text)) return {0, text_or_complex(text)};
  const auto not_integer = [&] {
    return Parsed<std::int32_t>{
        0, make_failure(6101, "the value " + quoted(text) +
                                  " is not an integer: only a sign and digits may be typed")};
  };
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude may reach 2147483648 for a negative value only.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t radix = 10;
  std::int64_t magnitude = 0;
  bool any_digit = false;
  bool beyond = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      // The digits before a '#' name the base, read in decimal; a base other than ten has been
      // chosen already when a further '#' follows.
      if (radix != 10) {
        return {0, make_failure(6302, "the value " + quoted(text) + " has a further # after base " +
                                          std::to_string(radix))};
      }
      const std::int64_t base = any_digit ? magnitude : 16;
      if (beyond || base < 2 || base > 36) {
        return {0, make_failure(6303, "the base of " + quoted(text) + " is outside 2 to 36")};
      }
      radix = base;
      magnitude = 0;
      any_digit = false;
      continue;
    }
    const int d = digit_value(c);
    if (d < 0 || d >= radix) return not_integer();
    any_digit = true;
    if (!beyond) {
      magnitude = magnitude * radix + d;
      beyond = magnitude > limit;
    }
  }
  if (!any_digit) return not_integer();
  if (beyond) {
    return {0, make_failure(6100, "the value " + quoted(text) +
                                      " is outside the integer range -2147483648 to 2147483647")};
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), {}};
}

Parsed<double> parse_real(std::string_view text) {
  if (starts_text_or_complex(text)) return {0.0, text_or_complex(text)};
  const auto not_real = [&] {
    return Parsed<double>{0.0,
                          make_failure(6103, "the value " + quoted(text) + " is not a number")};
  };
  if (text.size() > kRealLength) {
    return {0.0, make_failure(6103, "a number of " + std::to_string(text.size()) +
                                        " characters was typed; at most 100 are allowed")};
  }

  // The grammar first: sign, digits with an optional point, and an exponent after E, D (either
  // case) or directly after a sign; then the canonical form "-digits.digitse-digits" that
  // from_chars converts.
  std::string canonical;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (negative) canonical.push_back('-');
  const std::size_t mantissa_begin = i;
  std::size_t digits = 0;
  std::size_t integer_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
      if (!point) ++integer_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return not_real();
  const std::string_view mantissa = text.substr(mantissa_begin, i - mantissa_begin);
  canonical.append(mantissa);

  std::int64_t exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    bool exponent_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        exponent_negative = text[i] == '-';
        ++i;
      }
    } else if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++i;
    } else {
      return not_real();
    }
    const std::size_t exponent_begin = i;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000);
    }
    if (i == exponent_begin || i != text.size()) return not_real();
    if (exponent_negative) exponent = -exponent;
    canonical.push_back('e');
    if (exponent_negative) canonical.push_back('-');
    canonical.append(text.substr(exponent_begin, i - exponent_begin));
  }

  double value = 0.0;
  const char* first = canonical.data();
  const char* last = first + canonical.size();
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc() && r.ptr == last) return {value, {}};
  if (r.ec != std::errc::result_out_of_range) return not_real();

  // Out of range either way: from the decimal exponent of the first significant digit tell a value
  // too large for a double (an error) from one too small for it (zero with its sign, as the
  // nearest double).
  std::int64_t order = 0;
  std::size_t seen = 0;
  bool significant = false;
  for (const char c : mantissa) {
    if (c == '.') continue;
    ++seen;
    if (c != '0') {
      order = static_cast<std::int64_t>(integer_digits) - static_cast<std::int64_t>(seen);
      significant = true;
      break;
    }
  }
  if (!significant || order + exponent < 0) return {negative ? -0.0 : 0.0, {}};
  return {0.0, make_failure(6104, "the value " + quoted(text) + " is too large for a real number")};
}

}  // namespace recordio
