// The batch entry points: each element is the single call's result to the last bit, whatever the
// number of threads, unwanted columns stay untouched, and spans that do not fit are refused
// before anything is written.
#include <gtest/gtest.h>
#include <hwprops/batch.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using hwprops::Pair;
using hwprops::Phase;
using hwprops::Status;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) ==
                                            std::bit_cast<std::uint64_t>(b); }

// A grid over pressure and temperature crossing the saturation line, the critical region, the
// range limits, and invalid input: every status of the pressure-temperature solve occurs.
struct Grid {
  std::vector<double> p, t;
};

Grid pt_grid(std::size_t n) {
  Grid g;
  for (std::size_t i = 0; i < n; ++i) {
    g.p.push_back(1.0e3 * std::pow(1.0e5 * 1.3, static_cast<double>(i % 97) / 96.0));
    g.t.push_back(-10.0 + 830.0 * static_cast<double>((i * 7919) % 1009) / 1008.0);
  }
  g.p[3] = kNaN;
  g.t[5] = -300.0;
  return g;
}

struct Columns {
  explicit Columns(std::size_t n)
      : values(hwprops::kStateFieldCount, std::vector<double>(n, -1.0)), status(n),
        quality(n), evaluations(n), metastable(n), unstable(n),
        saturation(hwprops::kSaturationFieldCount, std::vector<double>(n)) {}
  hwprops::SolveColumns spans() {
    hwprops::SolveColumns c;
    for (std::size_t k = 0; k < values.size(); ++k) c.state[k] = values[k];
    for (std::size_t k = 0; k < saturation.size(); ++k) c.saturation[k] = saturation[k];
    c.status = status;
    c.quality = quality;
    c.evaluations = evaluations;
    c.metastable = metastable;
    c.unstable = unstable;
    return c;
  }
  std::vector<std::vector<double>> values;
  std::vector<Status> status;
  std::vector<double> quality;
  std::vector<std::int32_t> evaluations;
  std::vector<std::uint8_t> metastable, unstable;
  std::vector<std::vector<double>> saturation;
};

TEST(SolveMany, EveryElementIsTheSingleSolveBitForBitOnOneThreadAndOnMany) {
  const Grid g = pt_grid(20000);
  const std::size_t n = g.p.size();
  Columns one(n), many(n);
  hwprops::solve_many(Pair::pressure_temperature, g.p, g.t, one.spans(), Phase::automatic, {}, 1);
  hwprops::solve_many(Pair::pressure_temperature, g.p, g.t, many.spans(), Phase::automatic, {}, 8);
  ASSERT_GT(hwprops::batch_threads(n, 8), 1);
  bool seen[5] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const hwprops::Result r = hwprops::solve(Pair::pressure_temperature, g.p[i], g.t[i]);
    seen[static_cast<int>(r.status)] = true;
    ASSERT_EQ(one.status[i], r.status) << i;
    ASSERT_EQ(many.status[i], r.status) << i;
    ASSERT_EQ(one.evaluations[i], r.evaluations);
    ASSERT_TRUE(same_bits(one.quality[i], r.quality));
    for (std::size_t k = 0; k < hwprops::kStateFieldCount; ++k) {
      const double expected = r.state.*hwprops::kStateFields[k].member;
      ASSERT_TRUE(same_bits(one.values[k][i], expected)) << i << " " << hwprops::kStateFields[k].name;
      ASSERT_TRUE(same_bits(many.values[k][i], expected)) << i;
    }
    ASSERT_TRUE(same_bits(one.saturation[1][i], r.saturation.p));
    ASSERT_EQ(one.metastable[i] != 0, r.state.metastable);
    ASSERT_EQ(many.unstable[i] != 0, r.state.unstable);
  }
  // ok, out_of_range and invalid_input at least: the grid is not all of one kind.
  EXPECT_TRUE(seen[static_cast<int>(Status::ok)]);
  EXPECT_TRUE(seen[static_cast<int>(Status::out_of_range)]);
  EXPECT_TRUE(seen[static_cast<int>(Status::invalid_input)]);
}

TEST(SolveMany, EstimatesAndPhaseReachEachElementAndNaNMeansNone) {
  // A pressure-entropy solve in the two-phase region and a metastable liquid from the liquid
  // branch: the estimates and the phase change what a solve does, so they must arrive per element.
  const std::vector<double> p{1.0e5, 1.0e5, 4.0e6};
  const std::vector<double> s{4000.0, 4000.0, 2000.0};
  const std::vector<double> t_est{kNaN, 90.0, 200.0};
  std::vector<double> h(3);
  std::vector<std::int32_t> evaluations(3);
  hwprops::SolveColumns out;
  out.state[hwprops::field_index("enthalpy")] = h;
  out.evaluations = evaluations;
  hwprops::solve_many(Pair::pressure_entropy, p, s, out, Phase::liquid, {t_est, {}}, 1);
  const hwprops::Result none = hwprops::solve(Pair::pressure_entropy, 1.0e5, 4000.0, Phase::liquid);
  const hwprops::Result given =
      hwprops::solve(Pair::pressure_entropy, 1.0e5, 4000.0, Phase::liquid, {90.0, {}});
  const hwprops::Result third =
      hwprops::solve(Pair::pressure_entropy, 4.0e6, 2000.0, Phase::liquid, {200.0, {}});
  EXPECT_TRUE(same_bits(h[0], none.state.enthalpy));
  EXPECT_EQ(evaluations[0], none.evaluations);
  EXPECT_TRUE(same_bits(h[1], given.state.enthalpy));
  EXPECT_EQ(evaluations[1], given.evaluations);
  EXPECT_TRUE(same_bits(h[2], third.state.enthalpy));
}

TEST(SolveMany, SpansThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  const std::vector<double> p{1.0e5, 2.0e5}, t{25.0, 50.0}, short_t{25.0};
  std::vector<double> h(2, -1.0), short_h(1);
  hwprops::SolveColumns out;
  out.state[hwprops::field_index("enthalpy")] = h;
  EXPECT_THROW(hwprops::solve_many(Pair::pressure_temperature, p, short_t, out),
               std::invalid_argument);
  hwprops::SolveColumns bad = out;
  bad.state[hwprops::field_index("cp")] = short_h;
  EXPECT_THROW(hwprops::solve_many(Pair::pressure_temperature, p, t, bad), std::invalid_argument);
  EXPECT_EQ(h[0], -1.0);
  EXPECT_THROW(hwprops::solve_many(Pair::pressure_temperature, p, t, out, Phase::automatic,
                                   {short_t, {}}),
               std::invalid_argument);
  // Empty inputs are an empty batch.
  hwprops::solve_many(Pair::pressure_temperature, {}, {}, {});
}

TEST(AtMany, IsAtForEveryElement) {
  std::vector<double> t, v;
  for (int i = 0; i < 3000; ++i) {
    t.push_back(-20.0 + 0.3 * i);
    v.push_back(0.0009 * std::pow(1.004, i));
  }
  v[7] = -1.0;
  std::vector<double> p(t.size()), w(t.size());
  std::vector<std::uint8_t> unstable(t.size());
  hwprops::StateOutColumns out;
  out.state[hwprops::field_index("pressure")] = p;
  out.state[hwprops::field_index("speed_of_sound")] = w;
  out.unstable = unstable;
  hwprops::at_many(t, v, out, 4);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const hwprops::State s = hwprops::at(t[i], v[i]);
    ASSERT_TRUE(same_bits(p[i], s.pressure)) << i;
    ASSERT_TRUE(same_bits(w[i], s.speed_of_sound)) << i;
    ASSERT_EQ(unstable[i] != 0, s.unstable);
  }
}

TEST(SaturationMany, IsTheSaturationFunctionByTemperatureAndByPressure) {
  const std::vector<double> t{0.0, 3.82, 25.0, 100.0, 370.0, 371.0, kNaN};
  const std::vector<double> p{500.0, 1.0e3, 1.0e5, 2.0e7, 3.0e7};
  for (const bool by_pressure : {false, true}) {
    const std::vector<double>& x = by_pressure ? p : t;
    std::vector<double> value(x.size());
    std::vector<hwprops::SaturationStatus> status(x.size());
    hwprops::SaturationOutColumns out;
    out.values[by_pressure ? 0 : 1] = value;
    out.status = status;
    hwprops::saturation_many(x, by_pressure, out, 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const hwprops::Saturation s = by_pressure ? hwprops::saturation_at_pressure(x[i])
                                                : hwprops::saturation_at_temperature(x[i]);
      EXPECT_EQ(status[i], s.status) << i;
      if (s.status == hwprops::SaturationStatus::ok) {
        EXPECT_TRUE(same_bits(value[i], by_pressure ? s.t : s.p)) << i;
      }
    }
  }
}

// The blocked runner: every element in exactly one block whatever the threads, and a stop flag
// that leaves the blocks not yet taken untaken (on one thread as on many) and says so.
TEST(ForEachBlock, CoversEveryElementOnceAndStopsWhenCancelled) {
  constexpr std::size_t n = 100'000;
  for (const int threads : {1, 4}) {
    std::vector<std::atomic<int>> hits(n);
    const auto count = [&](std::size_t lo, std::size_t hi) {
      ASSERT_LT(lo, hi);
      ASSERT_LE(hi - lo, 1024u);  // blocks, not the whole range at once
      for (std::size_t i = lo; i < hi; ++i) hits[i].fetch_add(1);
    };
    EXPECT_TRUE(hwprops::for_each_block(n, {threads, nullptr}, count));
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(hits[i].load(), 1) << i;

    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> done{0};
    const bool whole = hwprops::for_each_block(n, {threads, &cancel}, [&](std::size_t lo,
                                                                          std::size_t hi) {
      done.fetch_add(hi - lo);
      cancel.store(true);  // the first block asks to stop: each thread ends with its block
    });
    EXPECT_FALSE(whole);
    EXPECT_GT(done.load(), 0u);
    EXPECT_LT(done.load(), n / 10) << threads;
    // Cancelled before it starts: no block runs; an empty batch is whole.
    done = 0;
    EXPECT_FALSE(hwprops::for_each_block(n, {threads, &cancel}, [&](std::size_t, std::size_t) {
      done.fetch_add(1);
    }));
    EXPECT_EQ(done.load(), 0u);
    EXPECT_TRUE(hwprops::for_each_block(0, {threads, &cancel}, [](std::size_t, std::size_t) {}));
  }
}

TEST(BatchThreads, OnePerThousandElementsUpToTheRequest) {
  EXPECT_EQ(hwprops::batch_threads(0, 8), 1);
  EXPECT_EQ(hwprops::batch_threads(1500, 8), 1);
  EXPECT_EQ(hwprops::batch_threads(5000, 8), 4);
  EXPECT_EQ(hwprops::batch_threads(1000000, 8), 8);
  EXPECT_GE(hwprops::batch_threads(1000000, 0), 1);
}

TEST(StateFields, NameEveryDoubleOfStateOnceInOrder) {
  // State is 25 doubles followed by the two flags: the table must cover each double exactly once,
  // or a column would silently miss a property.
  static_assert(hwprops::kStateFieldCount * sizeof(double) <= sizeof(hwprops::State));
  hwprops::State s{};
  for (std::size_t k = 0; k < hwprops::kStateFieldCount; ++k) {
    EXPECT_EQ(&(s.*hwprops::kStateFields[k].member), reinterpret_cast<double*>(&s) + k);
    EXPECT_EQ(hwprops::field_index(hwprops::kStateFields[k].name), k);
  }
  EXPECT_EQ(offsetof(hwprops::State, metastable), hwprops::kStateFieldCount * sizeof(double));
  EXPECT_EQ(hwprops::field_index("no such property"), hwprops::kStateFieldCount);
}

}  // namespace
