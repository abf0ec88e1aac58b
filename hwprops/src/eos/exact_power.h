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
// it, and pow returns that one. These routines form the power as an unevaluated sum of two
// doubles (hi + lo: exact products by Dekker's splitting, about 2^-100 relative), round it to
// double, and keep that double when the remainder is within 0.4546 ulp of it. The others (about
// one power in eleven: the exact power is near a rounding midpoint), and every power of a base
// outside 2^-100 .. 2^100 (where a partial product could overflow or lose bits below the smallest
// normal double), or of any base where the arithmetic is not plain double (a wider evaluation
// method breaks the exact products), are left to std::pow itself.
//
// An evaluation that needs many powers can take them from a Speculative source: the nearest double
// at once, std::pow asked afterwards only about the uncertain ones (see Speculative below).
//
// Where the processor has a fused multiply-add, the exact product's low part is one fma instead of
// Dekker's seventeen operations. Both give the same two doubles (the error of a rounded product
// is one exact number), so every decision and every result is the same either way.
//
// The tests compare these powers with std::pow over random bases and exponents, so a C library
// with a looser pow shows there.
//
// Examples: square(3.0) -> 9.0; square(1000273.15) == std::pow(1000273.15, 2.0);
//           reciprocal_powers<3>(4.0) -> {1.0, 0.25, 0.0625}.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <optional>

namespace hwprops::exact_power {

// Exact products need every operation rounded to double, once.
inline constexpr bool kPlainDouble = FLT_EVAL_METHOD == 0;

// x = hi + lo, unevaluated.
struct Sum {
  double hi, lo;
};

// a = hi + lo with hi holding the leading 26 bits (Veltkamp's splitting), exact for |a| < 2^995.
[[gnu::always_inline]] inline Sum split(double a) noexcept {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = hi + lo exactly, barring overflow and underflow: by a fused multiply-add (kFused, to be
// instantiated only where the processor has one) or by Dekker's product of the split halves.
template <bool kFused>
[[gnu::always_inline]] inline Sum two_product(double a, double b) noexcept {
  const double p = a * b;
  if constexpr (kFused) {
    return {p, __builtin_fma(a, b, -p)};
  } else {
    const Sum as = split(a);
    const Sum bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
  }
}

// (x.hi + x.lo) * (y.hi + y.lo) to about 2^-102 relative.
template <bool kFused>
[[gnu::always_inline]] inline Sum times(Sum x, Sum y) noexcept {
  const Sum p = two_product<kFused>(x.hi, y.hi);
  return {p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi)};
}

// 1/x = hi + lo to about 2^-104 relative, from r within a few ulp of 1/x (by default 1/x).
template <bool kFused>
[[gnu::always_inline]] inline Sum reciprocal(double x, double r) noexcept {
  const Sum p = two_product<kFused>(r, x);
  const double residual = (1.0 - p.hi) - p.lo;  // 1 - p.hi is exact: p.hi lies near 1
  return {r, residual * r};
}

// Whether the exact products may be used for powers of x up to the seventh.
[[gnu::always_inline]] inline bool in_range(double x) noexcept {
  const double a = std::fabs(x);
  return kPlainDouble && a >= 0x1p-100 && a <= 0x1p100;
}

// The double nearest y, and whether it is certainly what std::pow returns: y = s + e exactly,
// and s + 1.1*e rounds back to s only if |e| <= 0.5/1.1 ulp of s = 0.4546 ulp (where s is a power
// of two and e pulls below it, a quarter of the ulp above s, which is the half ulp below).
struct Candidate {
  double value;
  bool certain;
};
[[gnu::always_inline]] inline Candidate candidate(Sum y) noexcept {
  const double s = y.hi + y.lo;
  const double e = y.lo - (s - y.hi);
  return {s, s + 1.1 * e == s};
}

// Where the powers come from. Settled gives std::pow's result, calling std::pow for a power the
// exact products leave uncertain. Speculative gives the nearest double at once and notes the
// uncertain powers; confirmed() then asks std::pow about those afterwards, off the path of the
// evaluation that used them. Near a rounding midpoint std::pow rounds to the nearest double nearly
// always (about 99 times in 100), so an evaluation that used the nearest rarely has to be redone
// with Settled powers.
template <bool kFused = false>
class Settled {
 public:
  static constexpr bool kFusedProducts = kFused;
  [[gnu::always_inline]] double take(double x, int n, Sum y) noexcept {
    const Candidate c = candidate(y);
    return c.certain ? c.value : std::pow(x, static_cast<double>(n));
  }
  double take_from_pow(double x, int n) noexcept { return std::pow(x, static_cast<double>(n)); }
};

template <bool kFused = false>
class Speculative {
 public:
  static constexpr bool kFusedProducts = kFused;
  static constexpr std::size_t kCapacity = 24;

  [[gnu::always_inline]] double take(double x, int n, Sum y) noexcept {
    const Candidate c = candidate(y);
    if (!c.certain) note(x, n, c.value);
    return c.value;
  }
  // A base outside the range of the exact products: std::pow would be called in the middle of the
  // evaluation, so this one gives up instead (the evaluation is then redone with Settled powers).
  double take_from_pow(double, int) noexcept {
    count_ = kCapacity;
    return 1.0;
  }

  // Whether std::pow returns every noted power as it was taken (and the notes held them all).
  [[gnu::noinline]] bool confirmed() const noexcept {
    if (count_ >= kCapacity) return false;
    for (std::size_t k = 0; k < count_; ++k) {
      if (!(std::pow(base_[k], exponent_[k]) == value_[k])) return false;
    }
    return true;
  }
  bool any_noted() const noexcept { return count_ != 0; }

 private:
  void note(double x, int n, double value) noexcept {
    if (count_ < kCapacity) {
      base_[count_] = x;
      exponent_[count_] = static_cast<double>(n);
      value_[count_] = value;
      ++count_;
    }
  }
  std::size_t count_ = 0;
  // Only the first count_ entries are ever read.
  std::array<double, kCapacity> base_;
  std::array<double, kCapacity> exponent_;
  std::array<double, kCapacity> value_;
};

// std::pow(x, n) for n = 0 .. N - 1 (index n); pow(x, 0) is 1 and pow(x, 1) is x for every x.
template <std::size_t N, class Source>
[[gnu::always_inline]] inline std::array<double, N> powers(Source& source, double x) noexcept {
  static_assert(N >= 2 && N <= 6);
  std::array<double, N> p;
  p[0] = 1.0;
  p[1] = x;
  if (!in_range(x)) {
    for (std::size_t n = 2; n < N; ++n) p[n] = source.take_from_pow(x, static_cast<int>(n));
    return p;
  }
  const Sum y1{x, 0.0};
  constexpr bool kF = Source::kFusedProducts;
  const Sum y2 = two_product<kF>(x, x);
  if constexpr (N > 2) p[2] = source.take(x, 2, y2);
  if constexpr (N > 3) p[3] = source.take(x, 3, times<kF>(y2, y1));
  if constexpr (N > 4) p[4] = source.take(x, 4, times<kF>(y2, y2));
  if constexpr (N > 5) p[5] = source.take(x, 5, times<kF>(times<kF>(y2, y2), y1));
  return p;
}

// std::pow(x, -n) for n = 0 .. N - 1 (index n). `near_reciprocal`, if given, is a double within
// a few ulp of 1/x known without a division (1/tau from T for tau = 1000/T): it saves a division
// on the way to the powers.
template <std::size_t N, class Source>
[[gnu::always_inline]] inline std::array<double, N> reciprocal_powers(
    Source& source, double x, std::optional<double> near_reciprocal = std::nullopt) noexcept {
  static_assert(N >= 2 && N <= 8);
  std::array<double, N> p;
  p[0] = 1.0;
  if (!in_range(x)) {
    for (std::size_t n = 1; n < N; ++n) p[n] = source.take_from_pow(x, -static_cast<int>(n));
    return p;
  }
  constexpr bool kF = Source::kFusedProducts;
  const Sum y1 = reciprocal<kF>(x, near_reciprocal ? *near_reciprocal : 1.0 / x);
  p[1] = source.take(x, -1, y1);
  if constexpr (N > 2) {
    const Sum y2 = times<kF>(y1, y1);
    p[2] = source.take(x, -2, y2);
    if constexpr (N > 3) {
      const Sum y3 = times<kF>(y2, y1);
      p[3] = source.take(x, -3, y3);
      if constexpr (N > 4) {
        const Sum y4 = times<kF>(y2, y2);
        p[4] = source.take(x, -4, y4);
        if constexpr (N > 5) p[5] = source.take(x, -5, times<kF>(y3, y2));
        if constexpr (N > 6) p[6] = source.take(x, -6, times<kF>(y3, y3));
        if constexpr (N > 7) p[7] = source.take(x, -7, times<kF>(y4, y3));
      }
    }
  }
  return p;
}

template <class Source>
[[gnu::always_inline]] inline double square(Source& source, double x) noexcept {
  if (!in_range(x)) return source.take_from_pow(x, 2);
  return source.take(x, 2, two_product<Source::kFusedProducts>(x, x));
}

template <class Source>
[[gnu::always_inline]] inline double cube(Source& source, double x) noexcept {
  if (!in_range(x)) return source.take_from_pow(x, 3);
  constexpr bool kF = Source::kFusedProducts;
  return source.take(x, 3, times<kF>(two_product<kF>(x, x), {x, 0.0}));
}

// The same, straight from std::pow's results.
template <std::size_t N>
std::array<double, N> powers(double x) noexcept {
  Settled<> s;
  return powers<N>(s, x);
}
template <std::size_t N>
std::array<double, N> reciprocal_powers(double x) noexcept {
  Settled<> s;
  return reciprocal_powers<N>(s, x);
}
inline double square(double x) noexcept {
  Settled<> s;
  return square(s, x);
}
inline double cube(double x) noexcept {
  Settled<> s;
  return cube(s, x);
}

}  // namespace hwprops::exact_power
