// The fast free energy (free_energy, what ZEPFE1 and the solvers evaluate) against the arrangement
// as written (free_energy_as_written): the two must agree bit for bit wherever the written one is
// evaluated, because the programs print results that depend on the last bit (cancellations in the
// derivative set of dilute states, iterations that wander before they converge), and the
// independent model reproduces the written arrangement exactly. Also the integer powers that
// stand in for std::pow, bit for bit against std::pow.
//
// The fast evaluation forms its powers one of two ways: exact products by fused multiply-add where
// the processor has it, the nearest doubles taken at once and confirmed afterwards; elsewhere (and
// when a nearest double turns out not to be std::pow's) exact products by Dekker's splitting with
// std::pow called for each uncertain power. Every comparison below holds each way to the written
// arrangement, whichever the processor running the tests would take.
//
// What a fault looks like here: a skipped term that is not an exact zero, two operands or two
// sums taken in another order, a power that rounds differently from std::pow, a redo that is not
// made when std::pow rounds a power the other way; each moves some output by at least one unit in
// the last place somewhere on the grids below.
#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "eos/exact_power.h"
#include "eos/free_energy_paths.h"

namespace {

using hwprops::FreeEnergy;
using hwprops::free_energy;
using hwprops::free_energy_as_written;

using Outputs = std::array<double, 6>;
Outputs outputs(const FreeEnergy& f) { return {f.Z, f.Z1, f.Z2, f.Z11, f.Z12, f.Z22}; }
constexpr std::array<const char*, 6> kNames{"Z", "Z1", "Z2", "Z11", "Z12", "Z22"};

// Equal bits, or both NaN (the written arrangement makes no promise about a NaN's payload).
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// The first state of a set where the two arrangements differ, and how many differ.
struct Disagreement {
  long count = 0;
  double t = 0, v = 0;
  std::size_t output = 0;
  double fast = 0, written = 0;
};

namespace paths = hwprops::free_energy_paths;
constexpr std::array<paths::Path, 2> kPaths{paths::Path::kFused, paths::Path::kSettled};

void compare_at(double t, double v, Disagreement& d) {
  const Outputs written = outputs(free_energy_as_written(t, v));
  std::array<Outputs, kPaths.size() + 1> fast{outputs(free_energy(t, v))};
  for (std::size_t p = 0; p < kPaths.size(); ++p) {
    fast[p + 1] = outputs(paths::free_energy_by(kPaths[p], t, v));
  }
  for (const Outputs& f : fast) {
    for (std::size_t k = 0; k < f.size(); ++k) {
      if (!same_bits(f[k], written[k])) {
        if (d.count == 0) d = {0, t, v, k, f[k], written[k]};
        ++d.count;
        return;
      }
    }
  }
}

void expect_none(const Disagreement& d) {
  EXPECT_EQ(d.count, 0) << "first at t = " << d.t << ", v = " << d.v << ": " << kNames[d.output]
                        << " fast " << d.fast << ", as written " << d.written;
}

// Temperatures from 0 to 800 deg C every 2.5 K (passing 0.77 K from T = 1000/1.553 K, where the
// written arrangement cancels large terms of the j = 1 column, so any reordering shows), volumes
// from the compressed liquid (8.5e-4 m3/kg) through the two-phase region to the dilute vapour
// (850 m3/kg), twelve per decade.
TEST(FastFreeEnergy, SameBitsOverTheWorkingRange) {
  Disagreement d;
  for (int i = 0; i <= 320; ++i) {
    for (int j = 0; j <= 72; ++j) compare_at(2.5 * i, 8.5e-4 * std::pow(10.0, j / 12.0), d);
  }
  expect_none(d);
}

// Random states well beyond the working range, as a diverging iteration produces them: down to
// the volume floor 1e-4 m3/kg and below, up to 1e6 m3/kg, from 100 K to 10000 K; then absurd ones
// (densities of 1e60 g/cm3, where the written running power overflows, down to 1e-300).
TEST(FastFreeEnergy, SameBitsAtRandomStates) {
  std::mt19937_64 rng(20241223);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Disagreement wide;
  for (int n = 0; n < 200000; ++n) {
    const double t = -173.15 + 9900.0 * unit(rng);
    const double v = std::pow(10.0, -5.0 + 11.0 * unit(rng));
    compare_at(t, v, wide);
  }
  expect_none(wide);
  Disagreement absurd;
  for (int n = 0; n < 20000; ++n) {
    const double t = -273.0 + 1e5 * unit(rng);
    const double v = std::pow(10.0, -60.0 + 360.0 * unit(rng));
    compare_at(t, v, absurd);
  }
  expect_none(absurd);
}

// The reference states of the library's and the programs' tests, the densities exactly rho_a(j)
// (where drho = 0 is replaced by 1e-20), and the dilute state of the table program's tests
// (v = 1e90), whose printed derivatives are differences of equal terms and so show every bit.
TEST(FastFreeEnergy, SameBitsAtReferenceStates) {
  struct State {
    double t, v;
  };
  constexpr State kStates[] = {
      {25, 0.0009},     {100, 1.5},         {300, 0.00125},    {500, 0.02},     {300, 0.05},
      {250, 0.0011},    {300, 0.0018},      {100, 1.0 / 700},  {25, 1.0 / 1100}, {400, 1.0 / 700},
      {3.8, 0.0009},    {370.74, 0.0036},   {800, 100.0},      {300, 1e90},     {330, 7.6216e-4},
  };
  Disagreement d;
  for (const State& s : kStates) compare_at(s.t, s.v, d);
  expect_none(d);
}

// The round temperatures users ask for, over volumes from the compressed liquid to the vapour:
// the evaluation keeps std::pow's temperature powers for the thread's last few temperatures
// (temperature_powers.h), so each state is evaluated with the powers formed and confirmed (the
// first at its temperature), and with them kept: along each isotherm in turn,
// after the record is emptied, and with the temperatures taken in turn at each volume, so that
// they take one another's slots. At 300 C std::pow rounds (tau - 2.53)^2 away from the nearest
// double, and at 3, 232 and 770 C another temperature power (as at about one whole degree in a
// hundred): keeping the nearest there, or a slot taken for another temperature's powers, moves
// some output.
TEST(FastFreeEnergy, SameBitsAtRoundTemperatures) {
  constexpr double kTemperatures[] = {0,   0.01, 3,   3.82, 25,  50,  100, 150, 200, 232, 250,
                                      300, 350,  370, 374,  400, 500, 600, 700, 770, 800};
  constexpr double kVolumes[] = {0.00095, 0.001, 0.00125, 0.0018, 0.004, 0.02, 0.05, 1.5, 40.0};
  {
    const double T = 300.0 + NUMCON.TZERO;
    const double dtau = NUMCON.E3 / T - 2.53;
    ASSERT_NE(std::pow(dtau, 2.0), dtau * dtau) << "the premise of the 300 C case";
  }
  Disagreement along_isotherms;
  for (const double t : kTemperatures) {
    paths::forget_temperatures();
    for (const double v : kVolumes) compare_at(t, v, along_isotherms);
    for (const double v : kVolumes) compare_at(t, v, along_isotherms);
  }
  expect_none(along_isotherms);
  Disagreement temperatures_in_turn;
  paths::forget_temperatures();
  for (const double v : kVolumes) {
    for (const double t : kTemperatures) compare_at(t, v, temperatures_in_turn);
  }
  expect_none(temperatures_in_turn);
}

// At tau exactly 1.553 (the j = 1 column taken by its limit) and exactly 2.53 (the 0/0 factors of
// columns 2 to 7 taken by theirs) the two agree too, and neither raises a division-by-zero or
// invalid flag.
TEST(FastFreeEnergy, SameBitsAtTheExactSingularReciprocalTemperatures) {
  struct Singular {
    const char* name;
    double t;  // deg C with 1000/(t + 273.15) exactly tau
    double tau;
  };
  constexpr Singular kSingular[] = {
      {"tau 1.553", 0x1.72c3d7404168ep+8, 1.553},
      {"tau 2.53", 0x1.e86d7ba625a47p+6, 2.53},
  };
  for (const Singular& s : kSingular) {
    ASSERT_EQ(NUMCON.E3 / (s.t + NUMCON.TZERO), s.tau) << s.name;
    for (const double v : {0.00095, 0.0015, 0.004, 0.05, 1.0 / 700, 1.0 / 1100, 20.0}) {
      SCOPED_TRACE(std::string(s.name) + " at v = " + std::to_string(v));
      std::feclearexcept(FE_ALL_EXCEPT);
      const Outputs fast = outputs(free_energy(s.t, v));
      EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
      const Outputs written = outputs(free_energy_as_written(s.t, v));
      for (std::size_t k = 0; k < fast.size(); ++k) {
        EXPECT_TRUE(same_bits(fast[k], written[k]))
            << kNames[k] << ": fast " << fast[k] << ", as written " << written[k];
      }
    }
  }
}

// Where the state is undefined (T <= 0 K, v <= 0, a non-finite input, a density beyond the range
// of a double) both answer NaN in all six outputs, without a floating-point exception.
TEST(FastFreeEnergy, UndefinedStatesGiveNaNInBothArrangements) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double t, v;
  };
  constexpr Case kCases[] = {
      {"absolute zero", -273.15, 0.001},     {"below absolute zero", -500, 0.001},
      {"zero volume", 25, 0.0},              {"negative zero volume", 25, -0.0},
      {"negative volume", 25, -0.001},       {"density overflows", 25, 5e-324},
      {"temperature NaN", kNaN, 0.001},      {"volume NaN", 25, kNaN},
      {"temperature infinite", kInf, 0.001}, {"temperature minus infinity", -kInf, 0.001},
      {"volume infinite", 25, kInf},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::feclearexcept(FE_ALL_EXCEPT);
    const Outputs fast = outputs(free_energy(c.t, c.v));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    const Outputs written = outputs(free_energy_as_written(c.t, c.v));
    for (std::size_t k = 0; k < fast.size(); ++k) {
      EXPECT_TRUE(std::isnan(written[k])) << kNames[k];
      EXPECT_TRUE(std::isnan(fast[k])) << kNames[k] << " = " << fast[k];
    }
  }
}

// A state where a nearest double is not std::pow's: at T = 1000273.15 K std::pow rounds T^2 the
// other way, so the evaluation must notice and be redone on std::pow's powers.
TEST(FastFreeEnergy, RedoneWhereStdPowRoundsAPowerTheOtherWay) {
  const double t = 1000000.0;
  ASSERT_EQ(t + NUMCON.TZERO, 1000273.15);
  ASSERT_NE(1000273.15 * 1000273.15, std::pow(1000273.15, 2.0));
  Disagreement d;
  for (const double v : {0.001, 0.05, 3.0}) compare_at(t, v, d);
  expect_none(d);
}

// The powers against std::pow itself, bit for bit, for every exponent the free energy uses, over
// random bases of both signs and many binades, and at the bases where the rounding test must give
// way to std::pow: exact powers of two, zero, subnormals, overflow, infinities, NaN. Among random
// bases about one power in ten lies near a rounding midpoint; those are where a wrong rounding
// decision would show.
TEST(ExactPower, SameBitsAsStdPow) {
  namespace xp = hwprops::exact_power;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  std::vector<double> bases;
  for (int n = 0; n < 200000; ++n) {
    const double m = unit(rng);
    const int e = static_cast<int>(rng() % 80) - 40;
    bases.push_back((rng() & 1) ? std::ldexp(m, e) : -std::ldexp(m, e));
  }
  for (const double x : {0.0, -0.0, 1.0, 2.0, 0.5, -4.0, 1000273.15, 5e-324, 1e-310, 1e200, -1e200,
                         1e300, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
    bases.push_back(x);
  }
  long differ = 0;
  double first = 0;
  int first_n = 0;
  auto check = [&](double got, double x, int n) {
    if (!same_bits(got, std::pow(x, static_cast<double>(n)))) {
      if (differ++ == 0) {
        first = x;
        first_n = n;
      }
    }
  };
  for (const double x : bases) {
    const auto up = xp::powers<6>(x);
    for (int n = 0; n < 6; ++n) check(up[static_cast<std::size_t>(n)], x, n);
    const auto down = xp::reciprocal_powers<8>(x);
    for (int n = 0; n < 8; ++n) check(down[static_cast<std::size_t>(n)], x, -n);
    // From a reciprocal two ulp off, as the free energy hands in T/1000 for 1/tau.
    if (std::isfinite(x) && x != 0) {
      const double r = 1.0 / x;
      const double toward = (rng() & 1) ? 0.0 : 2.0 * r;
      const double off = std::nextafter(std::nextafter(r, toward), toward);
      xp::Settled<> s;
      const auto near = xp::reciprocal_powers<8>(s, x, off);
      for (int n = 0; n < 8; ++n) check(near[static_cast<std::size_t>(n)], x, -n);
    }
    check(xp::square(x), x, 2);
    check(xp::cube(x), x, 3);
  }
  EXPECT_EQ(differ, 0) << "first at x = " << first << ", n = " << first_n;
  // The case that rules out x * x: std::pow rounds this square the other way.
  EXPECT_NE(1000273.15 * 1000273.15, std::pow(1000273.15, 2.0));
  EXPECT_EQ(xp::square(1000273.15), std::pow(1000273.15, 2.0));
}

// The nearest doubles a Speculative source hands out are std::pow's whenever it confirms them;
// where std::pow rounds one the other way (1000273.15 squared, and some among random bases near
// a rounding midpoint) it does not confirm.
TEST(ExactPower, SpeculativePowersAreConfirmedOnlyWhenTheyAreStdPows) {
  namespace xp = hwprops::exact_power;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  long wrongly_confirmed = 0;
  long unconfirmed = 0;
  for (int n = 0; n < 200000; ++n) {
    const double m = unit(rng);
    const int e = static_cast<int>(rng() % 80) - 40;
    const double x = (rng() & 1) ? std::ldexp(m, e) : -std::ldexp(m, e);
    xp::Speculative<> source;
    const auto up = xp::powers<6>(source, x);
    const auto down = xp::reciprocal_powers<8>(source, x);
    bool all_pow = true;
    for (int k = 0; k < 6; ++k) all_pow &= same_bits(up[k], std::pow(x, static_cast<double>(k)));
    for (int k = 0; k < 8; ++k) all_pow &= same_bits(down[k], std::pow(x, -static_cast<double>(k)));
    if (!source.confirmed()) {
      ++unconfirmed;
    } else if (!all_pow) {
      ++wrongly_confirmed;
    }
  }
  EXPECT_EQ(wrongly_confirmed, 0);
  EXPECT_GT(unconfirmed, 0) << "the sample should reach powers std::pow rounds the other way";

  xp::Speculative<> source;
  EXPECT_EQ(xp::square(source, 1000273.15), 1000273.15 * 1000273.15);
  EXPECT_FALSE(source.confirmed());
  // A base outside the range of the exact products is never taken on trust.
  xp::Speculative<> far;
  xp::cube(far, 1e-40);
  EXPECT_FALSE(far.confirmed());
}

// The two exact products give the same two doubles, so the evaluation decides and returns the
// same whether or not the processor fuses.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(FP_FAST_FMA)
[[gnu::target("fma")]]
#endif
hwprops::exact_power::Sum fused_product(double a, double b) {
  return hwprops::exact_power::two_product<true>(a, b);
}

TEST(ExactPower, FusedAndSplitProductsAreTheSame) {
  if (!paths::fused_available()) GTEST_SKIP() << "this processor has no fused multiply-add";
  namespace xp = hwprops::exact_power;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(1.0, 2.0);
  long differ = 0;
  for (int n = 0; n < 200000; ++n) {
    const double a = std::ldexp((rng() & 1) ? unit(rng) : -unit(rng), static_cast<int>(rng() % 200) - 100);
    const double b = std::ldexp(unit(rng), static_cast<int>(rng() % 200) - 100);
    const xp::Sum fused = fused_product(a, b);
    const xp::Sum split = xp::two_product<false>(a, b);
    if (!same_bits(fused.hi, split.hi) || !same_bits(fused.lo, split.lo)) ++differ;
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
