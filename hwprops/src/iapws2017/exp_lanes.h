// e^x for several arguments at once, one per lane of a vector: the exponentials of the 2017
// equation's terms (the Gaussian bells, e^-delta and e^-delta^2 at every evaluation, tau^t and
// the ideal part's e^(-u tau/Tc) at a new temperature) without a call of the C library's exp
// per term.
//
// Method: x = (64 m + j) ln2/64 + r with m + j/64 the multiple of 1/64 nearest x/ln 2, so
// |r| <= ln2/128; ln2/64 in two parts (the leading one with 32 significant bits, so that k times
// it is exact and x - k hi is exact); e^r by its Taylor polynomial to degree 5 (remainder below
// 3.5e-17 relative); e^x = 2^m 2^(j/64) e^r, 2^(j/64) from a table of the doubles nearest it and
// 2^m put into the exponent bits. Within 2 units in the last place of e^x (the tests compare it
// with std::exp to 1e-15 relative) for x in [-708, 709], where e^x and 2^m are normal doubles.
// Outside that range a lane takes std::exp's value: 0 below -746 (where std::exp returns 0 as
// well) without calling it, std::exp itself for the rest (subnormal results, 709 .. 709.78 and
// beyond, NaN), which no state of the equation's range reaches.
//
// Plain multiplications and additions only (no contraction: the build keeps each operation
// rounded), so every processor gives the same bits; no branch on the values in range, so several
// calls written one after another overlap in the processor.
#pragma once

#include <cmath>
#include <cstdint>

namespace hwprops::iapws2017::lanes {

// Two doubles side by side (every x86-64 has 16-byte vectors; elsewhere the compiler splits them
// into scalar operations with the same results), and the matching integer lanes.
typedef double Lanes __attribute__((vector_size(16)));
typedef std::int64_t Ints __attribute__((vector_size(16)));
inline constexpr int kWidth = static_cast<int>(sizeof(Lanes) / sizeof(double));
static_assert(kWidth == 2, "two lanes: the constructors and the range test below");

[[gnu::always_inline]] inline Lanes load(const double* p) noexcept {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(double* p, const Lanes& v) noexcept {
  __builtin_memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline constexpr Lanes splat(double x) noexcept { return Lanes{x, x}; }

inline constexpr double kExpLow = -708.0;   // e^x normal above
inline constexpr double kExpHigh = 709.0;   // 2^m normal below
inline constexpr double kExpZero = -746.0;  // e^x rounds to 0 below
inline constexpr double k64OverLn2 = 0x1.71547652b82fep6;
inline constexpr double kLn2Over64Hi = 0x1.62e42fee00000p-7;  // 32 significant bits
inline constexpr double kLn2Over64Lo = 0x1.a39ef35793c76p-39;
inline constexpr double kShifter = 0x1.8p52;  // adding it rounds to an integer in the low bits

// The doubles nearest 2^(j/64), j = 0 .. 63.
inline constexpr double kTwoToJ64[64] = {
    0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0,
    0x1.0874518759bc8p+0, 0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0, 0x1.172b83c7d517bp+0,
    0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0, 0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0, 0x1.3dea64c123422p+0,
    0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0,
    0x1.56f4736b527dap+0, 0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0, 0x1.6623882552225p+0, 0x1.6a09e667f3bcdp+0,
    0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0,
    0x1.868d99b4492edp+0, 0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0, 0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0,
    0x1.bcc1e904bc1d2p+0, 0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0, 0x1.d5818dcfba487p+0,
    0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0,
    0x1.fa7c1819e90d8p+0};

// e^x in each lane (see the file comment).
[[gnu::always_inline]] inline Lanes exp(const Lanes& x) noexcept {
  const Ints in = x >= kExpLow && x <= kExpHigh;  // all ones where in range
  // Arguments outside the range are taken as 0 here (finite: no overflow in the bits below).
  const Lanes xr = in ? x : splat(0.0);
  const Lanes shifted = xr * splat(k64OverLn2) + splat(kShifter);
  const Lanes k = shifted - splat(kShifter);
  const Lanes r = (xr - k * splat(kLn2Over64Hi)) - k * splat(kLn2Over64Lo);
  const Lanes p =
      splat(1.0) +
      r * (splat(1.0) +
           r * (splat(1.0 / 2.0) +
                r * (splat(1.0 / 6.0) + r * (splat(1.0 / 24.0) + r * splat(1.0 / 120.0)))));
  Ints bits;
  __builtin_memcpy(&bits, &shifted, sizeof bits);
  constexpr std::int64_t kShifterBits = 0x4338000000000000;  // the bits of kShifter
  const Ints n = bits - kShifterBits;                         // 64 m + j
  const Ints j = n & 63;
  const Ints scale_bits = ((n >> 6) + 1023) << 52;
  Lanes scale;
  __builtin_memcpy(&scale, &scale_bits, sizeof scale);
  const Lanes t = Lanes{kTwoToJ64[j[0]], kTwoToJ64[j[1]]};
  Lanes e = t * p * scale;
  if (__builtin_expect((in[0] & in[1]) == 0, 0)) {
    for (int lane = 0; lane < kWidth; ++lane) {
      if (in[lane] == 0) e[lane] = x[lane] < kExpZero ? 0.0 : std::exp(x[lane]);
    }
  }
  return e;
}

// std::exp in each lane: where the evaluation must give the C library's bits.
[[gnu::always_inline]] inline Lanes std_exp(const Lanes& x) noexcept {
  return Lanes{std::exp(x[0]), std::exp(x[1])};
}

}  // namespace hwprops::iapws2017::lanes
