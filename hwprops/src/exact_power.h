// Integer powers that are bit for bit those of std::pow(x, double(n)), at a fraction of its cost.
//
// The free energy is written with std::pow for every integer power, and users compare its last
// digit, so a faster evaluation must return exactly what std::pow returns. Multiplying x by itself
// does not: it rounds at every product, and even the single product x*x, the correctly rounded
// square, is not always what the C library's pow returns (pow(1000273.15, 2) is one unit in the
// last place above 1000273.15 * 1000273.15).
//
// The C library's pow is accurate to 0.54 units in the last place (ulp) of the exact power. So
// where the exact power lies within 0.46 ulp of a double, no other double is within 0.54 ulp of
// it, and pow returns that one. These routines form the power in extended precision (long double
// with its 64-bit significand: at most 13 roundings of 2^-64, an error below 0.0064 ulp of the
// result), round it to double, and keep that double when the extended value lies within 0.45 ulp
// of it. Otherwise (about one power in ten: the exact power is near a rounding midpoint), and
// wherever long double is no wider than double, or the result is not a normal double or is a
// power of two, they call std::pow itself. The tests compare them with std::pow over random bases
// and exponents, so a C library with a looser pow shows there.
//
// Examples: square(3.0) -> 9.0; square(1000273.15) == std::pow(1000273.15, 2.0);
//           reciprocal_powers<3>(4.0) -> {1.0, 0.25, 0.0625}.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace hwprops::exact_power {

// Whether long double carries the extra bits that the rounding test needs.
inline constexpr bool kExtended = std::numeric_limits<long double>::digits >= 64;

// The double std::pow(x, n) returns, given y = x^n with a relative error below 2^-60.
inline double settle(long double y, double x, int n) noexcept {
  const double d = static_cast<double>(y);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t mantissa = bits & 0x000fffffffffffffu;
  const std::uint64_t exponent = bits & 0x7ff0000000000000u;
  if (mantissa != 0 && exponent != 0 && exponent != 0x7ff0000000000000u) {
    const long double unit = static_cast<long double>(std::bit_cast<double>(exponent)) * 0x1p-52L;
    const long double off = y - static_cast<long double>(d);  // exact: y and d share a binade
    if (std::fabs(off) < 0.45L * unit) return d;
  }
  return std::pow(x, static_cast<double>(n));
}

// std::pow(x, double(n)) for n = 0, 1, ..., N - 1 (index n); pow(x, 0) is 1 and pow(x, 1) is x
// for every x.
template <std::size_t N>
std::array<double, N> powers(double x) noexcept {
  std::array<double, N> p{};
  p[0] = 1.0;
  if constexpr (N > 1) p[1] = x;
  if constexpr (kExtended) {
    const long double base = x;
    long double y = base;
    for (std::size_t n = 2; n < N; ++n) {
      y = y * base;
      p[n] = settle(y, x, static_cast<int>(n));
    }
  } else {
    for (std::size_t n = 2; n < N; ++n) p[n] = std::pow(x, static_cast<double>(n));
  }
  return p;
}

// std::pow(x, -double(n)) for n = 0, 1, ..., N - 1 (index n).
template <std::size_t N>
std::array<double, N> reciprocal_powers(double x) noexcept {
  std::array<double, N> p{};
  p[0] = 1.0;
  if constexpr (kExtended) {
    const long double r = 1.0L / static_cast<long double>(x);
    long double y = 1.0L;
    for (std::size_t n = 1; n < N; ++n) {
      y = y * r;
      p[n] = settle(y, x, -static_cast<int>(n));
    }
  } else {
    for (std::size_t n = 1; n < N; ++n) p[n] = std::pow(x, -static_cast<double>(n));
  }
  return p;
}

// std::pow(x, 2.0) and std::pow(x, 3.0).
inline double square(double x) noexcept {
  if constexpr (kExtended) {
    const long double base = x;
    return settle(base * base, x, 2);
  } else {
    return std::pow(x, 2.0);
  }
}

inline double cube(double x) noexcept {
  if constexpr (kExtended) {
    const long double base = x;
    return settle(base * base * base, x, 3);
  } else {
    return std::pow(x, 3.0);
  }
}

}  // namespace hwprops::exact_power
