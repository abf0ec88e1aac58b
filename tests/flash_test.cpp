// The flash's behaviours beyond the round trip (flash_roundtrip_test.cpp): the states the pair
// routines missed without estimates, the states that share their given values with another, the
// quality pairs, estimates first, and what a failure says.
#include <gtest/gtest.h>

#include "api/state_mapping.h"
#include "flash/more_pairs.h"
#include <hwprops/api.h>
#include <hwprops/by_equation.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using hwprops::Pair;
using hwprops::Phase;
using hwprops::Result;
using hwprops::Status;

// Given values that once failed without estimates: compressed liquid by pressure and volume
// (no_convergence and out_of_range from the default estimate of 100 C), and a hot supercritical
// state by pressure and energy (out_of_range although in range). Each is set up by its pressure
// and temperature and must come back at that temperature.
TEST(Flash, StatesTheRoutinesMissedWithoutEstimates) {
  struct Case {
    Pair pair;
    double t, p;
  };
  const Case cases[] = {
      {Pair::pressure_volume, 222.885, 19932528.1754},
      {Pair::pressure_volume, 236.681, 8152050.85423},
      {Pair::pressure_energy, 694.461, 18.7488e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const hwprops::Branch branch =
        c.t < hwprops::equation_critical_point().t ? hwprops::Branch::liquid
                                                    : hwprops::Branch::supercritical;
    const double v = hwprops::volume_on_branch(c.t, c.p, branch);
    const hwprops::State s = hwprops::at(c.t, v);
    const double x2 = c.pair == Pair::pressure_volume ? v : s.internal_energy;
    const Result r = hwprops::solve(c.pair, c.p, x2);
    ASSERT_EQ(r.status, Status::ok) << r.message;
    EXPECT_NEAR(r.state.temperature, c.t, 1e-7);
    EXPECT_NEAR(r.state.volume, v, 1e-10 * v);
    EXPECT_FALSE(r.multiple_states);
  }
}

// Where two stable states have the same given values, the lower-pressure one (or, at equal
// pressure, the warmer) comes back with the flag, and a forced phase reaches the other.
TEST(Flash, MultipleStatesAreFlagged) {
  // A compressed liquid at 100 C and 10 MPa: its enthalpy is also that of a wet mixture at 100 C
  // (the liquid's enthalpy rises with pressure at this temperature).
  {
    const double v = hwprops::volume_on_branch(100.0, 1.0e7, hwprops::Branch::liquid);
    const hwprops::State liquid = hwprops::at(100.0, v);
    const Result r = hwprops::solve(Pair::temperature_enthalpy, 100.0, liquid.enthalpy);
    ASSERT_EQ(r.status, Status::two_phase) << r.message;
    EXPECT_TRUE(r.multiple_states);
    EXPECT_LT(r.state.pressure, liquid.pressure);
    EXPECT_NEAR(r.state.enthalpy, liquid.enthalpy, 1e-6);
    const Result forced =
        hwprops::solve(Pair::temperature_enthalpy, 100.0, liquid.enthalpy, Phase::liquid);
    ASSERT_EQ(forced.status, Status::ok) << forced.message;
    EXPECT_NEAR(forced.state.pressure, 1.0e7, 1.0);
  }
  // A liquid at 5 C, below its density maximum: the same volume at the same pressure is found
  // again above the maximum, near 18 C; the warmer is returned.
  {
    const double v = hwprops::volume_on_branch(5.0, 1.0e5, hwprops::Branch::liquid);
    const Result r = hwprops::solve(Pair::pressure_volume, 1.0e5, v);
    ASSERT_EQ(r.status, Status::ok) << r.message;
    EXPECT_TRUE(r.multiple_states);
    EXPECT_GT(r.state.temperature, 11.0);
    EXPECT_NEAR(r.state.pressure, 1.0e5, 1e-3);
  }
  // Exactly on the saturation line: both saturated phases have the pressure and temperature; the
  // liquid is returned.
  {
    const hwprops::Saturation sat = hwprops::saturation_at_temperature(150.0);
    const Result r = hwprops::solve(Pair::pressure_temperature, sat.p, 150.0);
    ASSERT_EQ(r.status, Status::ok) << r.message;
    EXPECT_TRUE(r.multiple_states);
    EXPECT_NEAR(r.state.volume, sat.v_liquid, 1e-6 * sat.v_liquid);
  }
  // An ordinary state has no twin: a vapour at 300 C and 1 MPa.
  const hwprops::State vapour =
      hwprops::at(300.0, hwprops::volume_on_branch(300.0, 1.0e6, hwprops::Branch::vapour));
  const Result plain = hwprops::solve(Pair::temperature_enthalpy, 300.0, vapour.enthalpy);
  ASSERT_EQ(plain.status, Status::ok) << plain.message;
  EXPECT_FALSE(plain.multiple_states);
}

// The quality pairs are the saturated states themselves.
TEST(Flash, QualityPairsGiveTheSaturatedMixture) {
  const hwprops::Saturation at_t = hwprops::saturation_at_temperature(200.0);
  const Result t = hwprops::solve(Pair::temperature_quality, 200.0, 0.25);
  ASSERT_EQ(t.status, Status::two_phase);
  EXPECT_EQ(t.quality, 0.25);
  EXPECT_NEAR(t.state.pressure, at_t.p, 1e-9 * at_t.p);
  EXPECT_NEAR(t.state.volume, at_t.v_liquid + 0.25 * (at_t.v_vapour - at_t.v_liquid),
              1e-9 * at_t.v_vapour);
  const hwprops::Saturation at_p = hwprops::saturation_at_pressure(1.0e6);
  const Result p = hwprops::solve(Pair::pressure_quality, 1.0e6, 1.0);
  ASSERT_EQ(p.status, Status::two_phase);
  // The equation's saturated states at the pressure, as exact as saturation_at_pressure's.
  EXPECT_NEAR(p.state.temperature, at_p.t, 1e-10);
  EXPECT_NEAR(p.state.enthalpy, at_p.h_vapour, 1e-12 * at_p.h_vapour);
  // Above the critical point there is no mixture.
  const Result above = hwprops::solve(Pair::pressure_quality, 3.0e7, 0.5);
  EXPECT_EQ(above.status, Status::out_of_range);
  EXPECT_NE(above.message.find("critical pressure"), std::string::npos) << above.message;
}

// A failure names the value that is out, or what was tried.
TEST(Flash, FailuresSayWhy) {
  struct Case {
    Pair pair;
    double x1, x2;
    Phase phase;
    Status status;
    const char* says;
  };
  const Case cases[] = {
      {Pair::temperature_quality, 150.0, 1.5, Phase::automatic, Status::out_of_range,
       "the quality 1.5 is outside 0 to 1"},
      {Pair::temperature_entropy, 900.0, 7000.0, Phase::automatic, Status::out_of_range,
       "the temperature 900 C is outside 3.82 to 800 C"},
      {Pair::pressure_entropy, 2.0e8, 7000.0, Phase::automatic, Status::out_of_range,
       "the pressure 200000000 Pa is outside"},
      {Pair::enthalpy_pressure, 9.0e6, 1.0e5, Phase::automatic, Status::out_of_range,
       "above that at 800 C"},
      {Pair::volume_entropy, 0.1, -400.0, Phase::automatic, Status::out_of_range,
       "not reached on the given volume"},
      // A vapour at 13.52 C with the enthalpy of a liquid there: no vapour, stable or not.
      {Pair::temperature_enthalpy, 13.52, 41183.55, Phase::vapour, Status::no_convergence,
       "tried: "},
      // Below the coldest liquid's value on the isobar: out of range, and a forced liquid has no
      // metastable state either; each isobar is searched twice (by the table, then exactly) and
      // what was tried says so.
      {Pair::pressure_entropy, 148100.852615, -365.709186061, Phase::automatic,
       Status::out_of_range, "is below that at 3.82 C on the given pressure"},
      {Pair::enthalpy_pressure, -108621.284568, 217437.854136, Phase::liquid,
       Status::no_convergence,
       "(tried: the saturation at the given pressure; the liquid isobar; the liquid isobar; a "
       "metastable liquid from the saturated liquid)"},
      // A forced vapour with an entropy of the wet region: the iteration from the saturated
      // vapour leaves the domain of the free energy, which the count must not take for a
      // thousand evaluations.
      {Pair::pressure_entropy, 26645.4874434, 5278.23437858, Phase::vapour,
       Status::no_convergence, "a metastable vapour from the saturated vapour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Result r = hwprops::solve(c.pair, c.x1, c.x2, c.phase);
    EXPECT_EQ(r.status, c.status) << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    // Refused or settled by a short search, not by iterations run to their limit (a thousand
    // evaluations for the iteration of a pair routine).
    constexpr std::int32_t kShortSearch = 200;
    EXPECT_LT(r.evaluations, kShortSearch) << "not a short search: " << r.message;
  }
}

// A message writes the given values as printf's %.12g would, digit for digit: at the switches
// between fixed and exponent notation, for the values nobody gives (infinities, NaN, the
// subnormals) and for random bit patterns and decimals of every size.
TEST(Flash, MessagesWriteTheGivenValuesAsPrintfDoes) {
  auto same = [](double x) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.12g", x);
    char got[32];
    hwprops::api_detail::general_12(x, got);
    EXPECT_STREQ(got, expected) << std::hexfloat << x;
  };
  using limits = std::numeric_limits<double>;
  for (double x : {0.0, -0.0, 1.0, -1.0, 1e-5, 9.99999999999e-5, 0.0001, 9.999999999995e-5,
                   1e11, 999999999999.0, 999999999999.5, 1e12, 1e15, 19397157.5781, -381.675434169,
                   limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                   -limits::quiet_NaN(), limits::max(), limits::lowest(), limits::min(),
                   limits::denorm_min(), 0.5 * limits::min()}) {
    same(x);
  }
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> exponent(-30.0, 30.0);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = rng();
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    same(x);
    same(std::pow(10.0, exponent(rng)) * (i % 2 == 0 ? 1.0 : -1.0));
  }
}

// Estimates of a new pair are tried first; bad ones fall back on the library's own start.
TEST(Flash, EstimatesFirstForTheNewPairs) {
  const double v = hwprops::volume_on_branch(250.0, 2.0e6, hwprops::Branch::vapour);
  const hwprops::State s = hwprops::at(250.0, v);
  const Result good = hwprops::solve(Pair::volume_entropy, v, s.entropy, Phase::automatic,
                                     {245.0, std::nullopt});
  ASSERT_EQ(good.status, Status::ok) << good.message;
  EXPECT_NEAR(good.state.temperature, 250.0, 1e-7);
  // Good estimates are taken as the start of the polish, which settles in a few steps: no
  // search of the flash's own.
  constexpr std::int32_t kPolishFromTheEstimates = 8;
  EXPECT_LT(good.evaluations, kPolishFromTheEstimates) << "the estimates were not taken";
  const Result bad = hwprops::solve(Pair::enthalpy_entropy, s.enthalpy, s.entropy,
                                    Phase::automatic, {-200.0, 1.0e3});
  ASSERT_EQ(bad.status, Status::ok) << bad.message;
  EXPECT_NEAR(bad.state.temperature, 250.0, 1e-7);
  EXPECT_NEAR(bad.state.volume, v, 1e-9 * v);
}

// The pressure pairs start their polish close to the state (the isobar table above the critical
// pressure; below it, for the pressure and temperature, from the saturated state or the table's
// lowest isobar toward the state), so that they settle in a few evaluations where a search along
// the isobar or the isotherm takes twice as many: liquid, vapour and supercritical states on both
// equations, each back at its own temperature and volume. The 2017 equation's pressure and
// temperature are its own routine's (the interface's), not the flash's.
TEST(Flash, PressurePairsSettleInAFewEvaluations) {
  struct Case {
    hwprops::Equation equation;
    double t, p;
  };
  using hwprops::Equation;
  const Case cases[] = {
      {Equation::library, 250.0, 25.0e6},   {Equation::library, 500.0, 30.0e6},
      {Equation::library, 20.0, 99.0e6},    {Equation::library, 790.0, 22.0e6},
      {Equation::library, 390.0, 60.0e6},   {Equation::library, 300.0, 4.0e6},
      {Equation::library, 150.0, 2.0e5},    {Equation::library, 600.0, 1.0e3},
      {Equation::library, 450.0, 15.0e6},   {Equation::library, 200.0, 5.0e6},
      {Equation::iapws2017, 250.0, 25.0e6}, {Equation::iapws2017, 500.0, 30.0e6},
      {Equation::iapws2017, 60.0, 800.0e6}, {Equation::iapws2017, 540.0, 1.1e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.equation) << ": " << c.t << " C, "
                                    << c.p << " Pa");
    const Result ref = hwprops::solve(c.equation, Pair::pressure_temperature, c.p, c.t);
    ASSERT_EQ(ref.status, Status::ok) << ref.message;
    const hwprops::State& s = ref.state;
    struct Given {
      Pair pair;
      double x1, x2;
    };
    std::vector<Given> given{{Pair::pressure_energy, c.p, s.internal_energy},
                             {Pair::pressure_entropy, c.p, s.entropy},
                             {Pair::enthalpy_pressure, s.enthalpy, c.p}};
    if (c.equation == Equation::library) {
      // The reference volume from the branch's own solve, not the flash's.
      const bool hot = c.t >= hwprops::equation_critical_point().t;
      const hwprops::Branch branch =
          hot ? hwprops::Branch::supercritical
              : (s.volume > 0.01 ? hwprops::Branch::vapour : hwprops::Branch::liquid);
      EXPECT_NEAR(s.volume, hwprops::volume_on_branch(c.t, c.p, branch), 1e-9 * s.volume);
      given.push_back({Pair::pressure_temperature, c.p, c.t});
    }
    for (const Given& g : given) {
      SCOPED_TRACE(static_cast<int>(g.pair));
      const Result r = hwprops::solve(c.equation, g.pair, g.x1, g.x2);
      ASSERT_EQ(r.status, Status::ok) << r.message;
      EXPECT_NEAR(r.state.temperature, c.t, 1e-7);
      EXPECT_NEAR(r.state.volume, s.volume, 1e-9 * s.volume);
      // Settled by a direct try (the polish from the saturated state of the side or from the
      // tables' start), not by the search along the isobar.
      constexpr std::int32_t kDirectTry = 6;
      EXPECT_LE(r.evaluations, kDirectTry) << "not settled by a direct try";
    }
  }
}

// Many threads at once, the first calls among them (the saturation table is built at the first
// use): every answer is the one a single thread gets, to the bit.
TEST(Flash, ThreadsGetTheSameAnswers) {
  struct Call {
    Pair pair;
    double x1, x2;
  };
  std::vector<Call> calls;
  for (int i = 0; i < 64; ++i) {
    const double t = 10.0 + 12.0 * i;
    calls.push_back({Pair::temperature_entropy, t, 3000.0 + 60.0 * i});
    calls.push_back({Pair::pressure_energy, 1.0e5 * (1 + i), 1.0e6 + 3.0e4 * i});
    calls.push_back({Pair::enthalpy_entropy, 1.5e6 + 2.0e4 * i, 4000.0 + 50.0 * i});
    // Above the critical pressure: the isobar table, built at the first use too.
    calls.push_back({Pair::pressure_entropy, 2.5e7 + 1.0e6 * i, 1000.0 + 80.0 * i});
    calls.push_back({Pair::pressure_temperature, 9.0e7 - 1.0e6 * i, t});
  }
  std::vector<std::vector<double>> got(8);
  std::vector<std::thread> pool;
  for (int k = 0; k < 8; ++k) {
    pool.emplace_back([&, k] {
      for (const Call& c : calls) {
        const Result r = hwprops::solve(c.pair, c.x1, c.x2);
        got[static_cast<std::size_t>(k)].push_back(r.state.volume);
      }
    });
  }
  for (std::thread& t : pool) t.join();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Result r = hwprops::solve(calls[i].pair, calls[i].x1, calls[i].x2);
    for (const auto& g : got) {
      if (std::isnan(r.state.volume)) {
        EXPECT_TRUE(std::isnan(g[i]));
      } else {
        EXPECT_EQ(g[i], r.state.volume);
      }
    }
  }
}

}  // namespace

namespace {

// The flash's view of the pairs is read off the pair table: every pair of the API finds its own
// entry, with the table's name and quantities, and a Newton row unless it gives a quality.
TEST(FlashPairs, EveryPairFindsItsOwnEntry) {
  for (std::int32_t k = 1; k <= 14; ++k) {
    const auto pair = static_cast<hwprops::Pair>(k);
    const hwprops::flash::PairInfo* info = hwprops::flash::pair_info(pair);
    ASSERT_NE(info, nullptr) << k;
    EXPECT_EQ(info->pair, pair);
    const bool quality = info->q2 == hwprops::flash::Q::quality;
    EXPECT_EQ(info->row == nullptr, quality) << info->name;
    if (info->row != nullptr) {
      EXPECT_STREQ(info->row->api_name, info->name);
    }
  }
  EXPECT_EQ(hwprops::flash::pair_info(static_cast<hwprops::Pair>(15)), nullptr);
}

}  // namespace
