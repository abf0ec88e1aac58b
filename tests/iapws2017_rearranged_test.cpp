// The 2017 free energy with its terms laid out side by side returns what the term-by-term
// arrangement returns (tests/iapws2017_reference.h), bit for bit: the six derivatives of the
// free energy and the reduced ideal and residual parts, over random states spread through the
// equation's range and beyond it (dilute gas to 1700 kg/m3, 210 K to 1000 K), each at a new
// temperature and again at a kept one. A difference in the term table (a coefficient, a delta
// exponent, an exponential factor assigned to the wrong term), in the order of a sum, or in a
// skipped bell shows here as a changed bit.
#include "iapws2017_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "iapws2017/iapws2017.h"

namespace {

namespace eos = hwprops::iapws2017;
namespace ref = hwtest::iapws2017_reference;
using hwprops::FreeEnergy;

bool same_bits(const FreeEnergy& a, const FreeEnergy& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool same_bits(const eos::Reduced& a, const eos::Reduced& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Sample {
  double t, v;
};

// Temperatures uniform in K, densities uniform in their logarithm from the dilute gas and
// uniform over the liquid's densities, alternately.
Sample random_state(std::mt19937_64& rng, int k) {
  std::uniform_real_distribution<double> T(210.0, 1000.0);
  std::uniform_real_distribution<double> ln_rho(std::log(1e-6), std::log(1700.0));
  std::uniform_real_distribution<double> dense(600.0, 1700.0);
  const double rho = k % 2 == 0 ? std::exp(ln_rho(rng)) : dense(rng);
  return {T(rng) - hwprops::kKelvinOffset, 1.0 / rho};
}

TEST(Iapws2017Rearranged, EveryValueAsTheTermByTermArrangement) {
  std::mt19937_64 rng(20170424);
  int differing = 0;
  for (int k = 0; k < 200000; ++k) {
    const Sample s = random_state(rng, k);
    const FreeEnergy expected = ref::free_energy(s.t, s.v);
    const FreeEnergy fresh = eos::free_energy(s.t, s.v);
    // The same temperature again: its tau parts kept.
    const FreeEnergy kept = eos::free_energy(s.t, s.v);
    const double tau = eos::kTc / (s.t + hwprops::kKelvinOffset);
    const double delta = 1.0 / (s.v * eos::kRhoc);
    const bool same = same_bits(expected, fresh) && same_bits(expected, kept) &&
                      same_bits(ref::residual(tau, delta), eos::residual(tau, delta)) &&
                      same_bits(ref::ideal(tau, delta), eos::ideal(tau, delta));
    if (!same && ++differing <= 5) {
      ADD_FAILURE() << "t = " << s.t << " deg C, v = " << s.v << " m3/kg: Z " << expected.Z
                    << " / " << fresh.Z << ", Z2 " << expected.Z2 << " / " << fresh.Z2
                    << ", Z22 " << expected.Z22 << " / " << fresh.Z22;
    }
  }
  EXPECT_EQ(differing, 0);
}

// The states where a term is handled apart: the narrow bells of terms 23 and 24 at their centre
// (tau 1.049, delta 0.949), at the edge where their exponential underflows, and at delta values
// where the exponential factors and delta powers are extreme (very dilute, very dense).
TEST(Iapws2017Rearranged, EdgesOfTheTermsAsTheTermByTermArrangement) {
  struct TauDelta {
    double tau, delta;
  };
  const TauDelta cases[] = {
      {1.0491, 0.9488}, {1.0486, 0.9487}, {1.0491 + 0.7756, 1.0}, {1.0491 + 0.7758, 1.0},
      {1.0491 - 0.7756, 0.95}, {2.0, 1e-12}, {0.78, 1e-300}, {2.3, 4.8}, {1.0, 1.0},
      {1.0, 40.0}};
  for (const TauDelta& c : cases) {
    SCOPED_TRACE(testing::Message() << "tau " << c.tau << ", delta " << c.delta);
    EXPECT_TRUE(same_bits(ref::residual(c.tau, c.delta), eos::residual(c.tau, c.delta)));
    EXPECT_TRUE(same_bits(ref::ideal(c.tau, c.delta), eos::ideal(c.tau, c.delta)));
    const double t = eos::kTc / c.tau - hwprops::kKelvinOffset;
    const double v = 1.0 / (c.delta * eos::kRhoc);
    EXPECT_TRUE(same_bits(ref::free_energy(t, v), eos::free_energy(t, v)));
  }
}

}  // namespace
