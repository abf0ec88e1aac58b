// The screen of the 2017 equation's placement answers from its bounds what the ancillary
// equations answer: at random states drawn near every line the screen draws (the saturation
// pressure times 1 +- 0.1 %, the saturated densities times 1 -+ 1 %) and across the bounds'
// intervals, their ends included, from the triple point to 1 K below Tc. A bound that does not
// hold (an interval where the liquid density peaks between the sampled points, an interval looked
// up for the wrong temperature) shows as a differing answer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "iapws2017/branch.h"
#include "iapws2017/iapws2017.h"

namespace {

namespace eos = hwprops::iapws2017;
using eos::Screened;

const char* name(Screened s) {
  switch (s) {
    case Screened::liquid: return "liquid";
    case Screened::vapour: return "vapour";
    case Screened::neither: return "neither";
  }
  return "?";
}

constexpr double kStart = eos::kTriplePointT - hwprops::kKelvinOffset;  // deg C
constexpr double kEnd = eos::kTc - 1.0 - hwprops::kKelvinOffset;

// One state near the screen's lines at t: a density and a pressure each just inside or outside
// a margin, or anywhere between the phases.
struct Near {
  double rho, p;
};
Near near_lines(std::mt19937_64& rng, double t) {
  const eos::AncillarySaturation a = eos::ancillary_saturation(t);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> pick(0, 3);
  // Within a few per cent of the margins (wider than an interval's change of pressure).
  const double p = a.pressure * (1.0 + (pick(rng) < 2 ? 1e-3 : -1e-3) + 0.05 * unit(rng));
  double rho = 0.0;
  switch (pick(rng)) {
    case 0: rho = a.liquid * (0.99 + 0.02 * unit(rng)); break;
    case 1: rho = a.vapour * (1.01 + 0.02 * unit(rng)); break;
    case 2: rho = a.liquid * (0.99 + 1e-6 * unit(rng)); break;
    default: rho = a.vapour + (a.liquid - a.vapour) * (0.5 + 0.5 * unit(rng)); break;
  }
  return {rho, p};
}

TEST(Iapws2017Screen, BoundsAnswerAsTheAncillaryEquations) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> temperature(kStart, kEnd);
  int differing = 0;
  auto check = [&](double t) {
    const Near s = near_lines(rng, t);
    const Screened expected = eos::screen_by_ancillary(t, s.rho, s.p);
    const Screened got = eos::screen(t, s.rho, s.p);
    if (got != expected && ++differing <= 5) {
      ADD_FAILURE() << "t = " << t << ", rho = " << s.rho << ", p = " << s.p << ": "
                    << name(got) << " for " << name(expected);
    }
  };
  for (int k = 0; k < 300000; ++k) check(temperature(rng));
  // Every interval's ends and the points next to them, 0.5 K apart from the triple point.
  for (double t0 = kStart; t0 < kEnd; t0 += 0.5) {
    for (double t : {t0, std::nextafter(t0, -1e9), std::nextafter(t0, 1e9), t0 + 0.25}) {
      if (t >= kStart && t < kEnd) {
        for (int k = 0; k < 20; ++k) check(t);
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// Just either side of each line the screen draws, every 0.01 K: a bound that falls short of an
// ancillary value anywhere in its interval (the liquid density peaks near 11 deg C, inside an
// interval) decides such a state the other way.
TEST(Iapws2017Screen, JustEitherSideOfTheLinesEveryHundredthOfAKelvin) {
  int differing = 0;
  for (int k = 0;; ++k) {
    const double t = kStart + 0.01 * k;
    if (!(t < kEnd)) break;
    const eos::AncillarySaturation a = eos::ancillary_saturation(t);
    for (double side : {1.0 - 1e-9, 1.0 + 1e-9}) {
      const Near states[] = {{a.liquid * 0.99 * side, a.pressure * 2.0},
                             {a.liquid * 2.0, a.pressure * 1.001 * side},
                             {a.vapour * 1.01 * side, a.pressure * 0.5},
                             {a.vapour * 0.5, a.pressure * 0.999 * side}};
      for (const Near& s : states) {
        const Screened expected = eos::screen_by_ancillary(t, s.rho, s.p);
        if (eos::screen(t, s.rho, s.p) != expected && ++differing <= 5) {
          ADD_FAILURE() << "t = " << t << ", rho = " << s.rho << ", p = " << s.p
                        << ": not " << name(expected);
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// The screen decides the states it should without the ancillary equations' answer changing, and
// both say neither for states between the phases (the part of the isotherm left to the
// equation's saturation) and at the margins themselves.
TEST(Iapws2017Screen, ClearStatesAndTheMargins) {
  for (double t : {kStart, 11.2, 25.0, 150.0, 300.0, kEnd - 1e-9}) {
    SCOPED_TRACE(testing::Message() << "t = " << t);
    const eos::AncillarySaturation a = eos::ancillary_saturation(t);
    EXPECT_EQ(eos::screen(t, a.liquid * 1.001, a.pressure * 2.0), Screened::liquid);
    EXPECT_EQ(eos::screen(t, a.vapour * 0.9, a.pressure * 0.9), Screened::vapour);
    EXPECT_EQ(eos::screen(t, 0.5 * (a.liquid + a.vapour), a.pressure), Screened::neither);
    EXPECT_EQ(eos::screen(t, a.liquid, a.pressure * (1.0 + 1e-3)),
              eos::screen_by_ancillary(t, a.liquid, a.pressure * (1.0 + 1e-3)));
    EXPECT_EQ(eos::screen(t, a.vapour * 1.01, a.pressure * 0.5),
              eos::screen_by_ancillary(t, a.vapour * 1.01, a.pressure * 0.5));
  }
}

}  // namespace
