// Field rendering for the record writer: the text of one I, E, D or F field of width w, right-
// justified, or w asterisks when the text does not fit. All renderers are pure.
//
// Every renderer first counts the pieces of its text (sign, digits, point, exponent), compares
// the length with w, and then writes either the whole field or the asterisks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace recordio {

// The decimal digits of a magnitude: |x| = 0.d1 d2 ... dn times 10 to the power exponent.
// At most 16 significant digits from a correctly rounded conversion, trailing zeros dropped, so
// d1 is never 0 except for zero itself, which is the single digit 0 with exponent 0.
// Example: decimal_digits(273.15) -> digits "27315", exponent 3;
//          decimal_digits(0.1 + 0.2) -> "3", exponent 0 (the 17th digit does not exist here).
struct Digits {
  std::array<char, 16> digit{};  // '0' to '9'
  int count = 0;                 // 1 to 16
  int exponent = 0;              // p
};

// x must be finite; its sign is ignored.
Digits decimal_digits(double x) noexcept;

// Half-up rounding of the digit string to at most n digits (n >= 0): when the digit after the
// n-th is 5 or more the n-th is increased, carrying through nines; a carry out of the first digit
// (also for n = 0) gives the digit 1 with the exponent one higher. A result without digits is
// zero (digit 0, exponent 0). Example: "2675" exp 1 rounded to 3 -> "268" exp 1.
Digits round_half_up(const Digits& digits, int n) noexcept;

// Iw: "-" for a negative value, then the digits without leading zeros.
// Example: integer_field(-42, 5) -> "  -42"; integer_field(123456, 5) -> "*****".
std::string integer_field(std::int32_t x, int w);

// Ew.d / Dw.d: optional "-", ".", d digits rounded half-up, the letter, the exponent as a sign
// and two digits; when the exponent is above 99 or below -99 the letter is left out and it takes
// three digits. Example: exponent_field(101325.0, 20, 8, 'E') -> "       .10132500E+06";
//          exponent_field(1.0e-120, 20, 8, 'E') -> "       .10000000-119".
std::string exponent_field(double x, int w, int d, char letter);

// Fw.d: optional "-" (kept when a negative value rounds to zero), the integer digits without
// leading zeros (none when the integer part is zero; "0" when also d is 0), ".", d decimals.
// Example: fixed_field(-0.5, 14, 4) -> "        -.5000"; fixed_field(5.0e-7, 14, 6) ->
// "       .000001".
std::string fixed_field(double x, int w, int d);

// The same renderers writing exactly w characters at out (w >= 1), for the walker, which
// renders straight into its record.
void put_integer_field(char* out, std::int32_t x, int w) noexcept;
void put_exponent_field(char* out, double x, int w, int d, char letter) noexcept;
void put_fixed_field(char* out, double x, int w, int d) noexcept;

}  // namespace recordio
