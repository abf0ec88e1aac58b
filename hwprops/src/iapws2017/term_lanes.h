// Two of the 2017 equation's terms side by side, one per lane of a vector: the vector type and
// its loads, and the exponential of each lane. A lane of a vector operation is the scalar IEEE
// operation on that lane's operands, so the terms' values are those of the term-by-term
// arrangement. Included by iapws2017.cpp only, where every function here is inlined.
#pragma once

#include <cmath>
#include <cstdint>

namespace hwprops::iapws2017::lanes {

// Two doubles (every x86-64 has 16-byte vectors; elsewhere the compiler splits them into scalar
// operations with the same results), and the matching integer lanes (the masks of comparisons).
typedef double Lanes __attribute__((vector_size(16)));
typedef std::int64_t Ints __attribute__((vector_size(16)));
inline constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
static_assert(kWidth == 2, "two lanes: the constructors below");

[[gnu::always_inline]] inline Lanes load(const double* p) noexcept {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(double* p, const Lanes& v) noexcept {
  __builtin_memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline constexpr Lanes splat(double x) noexcept { return Lanes{x, x}; }

// std::exp in each lane. The equation's values must not move, and they rest on the C library's
// exp, which is not correctly rounded: an exponential of our own within 2 units in the last
// place changed the last bits of many terms, and the solves built on the equation (the
// saturation near the critical point above all) turned them into differences of 1e-10, other
// iteration counts and other statuses. One that returns the C library's bits (its own double
// where the exact value is far from a rounding midpoint, the library's call elsewhere) was
// measured slower than the calls, two at a time and four at a time with fused multiply-adds:
// the C library's exp costs a few nanoseconds.
[[gnu::always_inline]] inline Lanes exp(const Lanes& x) noexcept {
  return Lanes{std::exp(x[0]), std::exp(x[1])};
}

}  // namespace hwprops::iapws2017::lanes
