// Property series: the given values of a range, the states at them as solve() gives them, and
// the saturated liquid and vapour inserted where the series crosses the saturation line.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/series.h>
#include <hwprops/transport.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using hwprops::Equation;
using hwprops::RowKind;
using hwprops::Series;
using hwprops::SeriesKind;
using hwprops::SeriesRequest;
using hwprops::Status;

// Bit for bit, NaN equal to NaN.
bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

const std::vector<double>& col(const Series& s, const char* name) {
  return hwprops::column(s, name).values;
}

std::vector<std::size_t> rows_of(const Series& s, RowKind kind) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < s.kind.size(); ++i) {
    if (s.kind[i] == kind) at.push_back(i);
  }
  return at;
}

// Every state column of row i equals the state st, bit for bit.
void expect_state_row(const Series& s, std::size_t i, const hwprops::State& st) {
  for (const auto& f : hwprops::kStateFields) {
    EXPECT_TRUE(same(col(s, f.name)[i], st.*(f.member)))
        << "row " << i << " " << f.name << ": " << col(s, f.name)[i] << " vs " << st.*(f.member);
  }
}

void expect_transport_row(const Series& s, std::size_t i, const hwprops::Transport& tr) {
  EXPECT_TRUE(same(col(s, "viscosity")[i], tr.viscosity)) << "row " << i;
  EXPECT_TRUE(same(col(s, "thermal_conductivity")[i], tr.thermal_conductivity)) << "row " << i;
  EXPECT_TRUE(same(col(s, "prandtl")[i], tr.prandtl)) << "row " << i;
}

// An isotherm or isobar crossing the line: the two saturated rows stand between the two given
// values around the saturation value, in the order the series meets the phases, with the
// saturation's own values; every other row is the state solve() gives at its given values.
struct LineCase {
  const char* name;
  SeriesRequest request;
  bool vapour_first;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SeriesLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SeriesLine, SaturatedRowsInsertedBetweenTheirNeighbours) {
  const LineCase& c = GetParam();
  const SeriesRequest& request = c.request;
  const bool isotherm = request.kind == SeriesKind::isotherm;
  const Series s = hwprops::series(request);
  const std::vector<double> xs = hwprops::series_values(request);
  ASSERT_EQ(s.kind.size(), xs.size() + 2);
  const hwprops::Saturation sat =
      isotherm ? hwprops::saturation_at_temperature(request.fixed, request.equation)
               : hwprops::saturation_at_pressure(request.fixed, request.equation);
  ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok);
  const double x_sat = isotherm ? sat.p : sat.t;

  const auto liquid = rows_of(s, RowKind::saturated_liquid);
  const auto vapour = rows_of(s, RowKind::saturated_vapour);
  ASSERT_EQ(liquid.size(), 1u);
  ASSERT_EQ(vapour.size(), 1u);
  const std::size_t first = std::min(liquid[0], vapour[0]);
  EXPECT_EQ(std::max(liquid[0], vapour[0]), first + 1);
  EXPECT_EQ(vapour[0] < liquid[0], c.vapour_first);
  // The given values before the insertion lie on the near side of the saturation value.
  ASSERT_GT(first, 0u);
  ASSERT_LT(first, xs.size());
  EXPECT_EQ(xs[first - 1] < x_sat, x_sat < xs[first]);

  std::size_t k = 0;
  for (std::size_t i = 0; i < s.kind.size(); ++i) {
    if (i == liquid[0] || i == vapour[0]) continue;
    const double p = isotherm ? xs[k] : request.fixed;
    const double t = isotherm ? request.fixed : xs[k];
    ++k;
    hwprops::Result r = hwprops::solve(request.equation, hwprops::Pair::pressure_temperature, p, t);
    ASSERT_EQ(s.status[i], r.status) << "row " << i;
    EXPECT_EQ(s.kind[i], RowKind::state);
    // The row reads its given pressure; the solved one is within the solve's tolerance of it.
    EXPECT_NEAR(r.state.pressure, p, 1e-9 * p);
    expect_transport_row(s, i, hwprops::transport(r.state));
    r.state.pressure = p;
    EXPECT_TRUE(std::isnan(col(s, "surface_tension")[i]));
    // The phase of the row follows from its side of the line.
    const bool before = i < first;
    const bool is_vapour = r.state.volume > sat.v_vapour * (1 - 1e-9);
    EXPECT_EQ(is_vapour, before == c.vapour_first) << "row " << i;
  }
  for (const auto& [i, v, h, sv, u, q] :
       {std::tuple{liquid[0], sat.v_liquid, sat.h_liquid, sat.s_liquid, sat.u_liquid, 0.0},
        std::tuple{vapour[0], sat.v_vapour, sat.h_vapour, sat.s_vapour, sat.u_vapour, 1.0}}) {
    EXPECT_EQ(s.status[i], Status::ok);
    EXPECT_TRUE(same(col(s, "temperature")[i], sat.t));
    EXPECT_TRUE(same(col(s, "pressure")[i], isotherm ? sat.p : request.fixed));
    EXPECT_TRUE(same(col(s, "volume")[i], v));
    EXPECT_NEAR(col(s, "enthalpy")[i], h, 1e-9 * std::fabs(h) + 1e-9);
    EXPECT_NEAR(col(s, "entropy")[i], sv, 1e-9 * std::fabs(sv) + 1e-9);
    EXPECT_NEAR(col(s, "internal_energy")[i], u, 1e-9 * std::fabs(u) + 1e-9);
    EXPECT_EQ(col(s, "quality")[i], q);
    EXPECT_TRUE(same(col(s, "surface_tension")[i], hwprops::surface_tension(sat.t)));
    EXPECT_GT(col(s, "viscosity")[i], 0.0);
    EXPECT_GT(col(s, "thermal_conductivity")[i], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, SeriesLine,
    ::testing::Values(
        LineCase{"isotherm_rising", {SeriesKind::isotherm, 300, 1e5, 2e7, 1e5, 0}, true},
        LineCase{"isotherm_falling", {SeriesKind::isotherm, 200, 5e6, 1e5, -1e5, 0}, false},
        LineCase{"isotherm_count", {SeriesKind::isotherm, 100, 2e4, 2e5, 0, 7}, true},
        LineCase{"isobar_rising", {SeriesKind::isobar, 1e5, 25, 200, 25, 0}, false},
        LineCase{"isobar_falling", {SeriesKind::isobar, 1e6, 250, 20, -10, 0}, true},
        LineCase{"isotherm_2017",
                 {SeriesKind::isotherm, 300, 1e6, 1e7, 1e6, 0, Equation::iapws2017},
                 true},
        LineCase{"isobar_2017",
                 {SeriesKind::isobar, 5e6, 100, 400, 0, 31, Equation::iapws2017},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Series, NoCrossingAboveTheCriticalPoint) {
  for (const SeriesRequest& request : {SeriesRequest{SeriesKind::isotherm, 400, 1e6, 5e7, 1e6, 0},
                                 SeriesRequest{SeriesKind::isobar, 3e7, 100, 500, 20, 0}}) {
    const Series s = hwprops::series(request);
    EXPECT_EQ(s.kind.size(), hwprops::series_values(request).size());
    for (RowKind k : s.kind) EXPECT_EQ(k, RowKind::state);
  }
}

// A given value exactly on the line is not a single state: its row becomes the two saturated
// ones.
TEST(Series, GivenValueOnTheLineIsReplacedByTheSaturatedRows) {
  const hwprops::Saturation sat = hwprops::saturation_at_temperature(150);
  const Series s = hwprops::series({SeriesKind::isotherm, 150, sat.p, 4 * sat.p, sat.p, 0});
  ASSERT_EQ(s.kind.size(), 5u);
  EXPECT_EQ(s.kind[0], RowKind::saturated_vapour);
  EXPECT_EQ(s.kind[1], RowKind::saturated_liquid);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(s.kind[i], RowKind::state);
  EXPECT_EQ(col(s, "pressure")[2], 2 * sat.p);
}

// The given values: a step from the start without accumulated rounding, a last value that lands
// on the end within rounding being the end itself, an end that the steps miss not added; a
// count with both ends exact.
TEST(Series, GivenValues) {
  struct Case {
    double from, to, step;
    int count;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {10, 10.3, 0.1, 0, {10, 10 + 0.1, 10 + 2 * 0.1, 10.3}},
      {10, 11, 0.3, 0, {10, 10 + 0.3, 10 + 2 * 0.3, 10 + 3 * 0.3}},
      {50, 20, -10, 0, {50, 40, 30, 20}},
      {0, 1, 0, 5, {0, 0.25, 0.5, 0.75, 1}},
      {1, 0, 0, 3, {1, 0.5, 0}},
      {0.1, 0.7, 0, 4, {0.1, 0.1 + 0.6 * (1.0 / 3.0), 0.1 + 0.6 * (2.0 / 3.0), 0.7}},
  };
  for (const Case& c : cases) {
    const auto xs = hwprops::series_values({SeriesKind::isobar, 1e5, c.from, c.to, c.step, c.count});
    ASSERT_EQ(xs.size(), c.expected.size()) << c.from << " " << c.to;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      EXPECT_TRUE(same(xs[i], c.expected[i])) << i << ": " << xs[i] << " vs " << c.expected[i];
    }
  }
  // 0.1 * 3 rounds above 0.3: the last value is the end, not a value beyond it.
  EXPECT_EQ(hwprops::series_values({SeriesKind::isobar, 1e5, 0, 0.3, 0.1, 0}).back(), 0.3);
}

// Monotone rows: an isobar's temperatures never go back, the inserted rows included, over the
// whole range of the library's saturation line.
TEST(Series, TemperaturesMonotoneAlongAnIsobar) {
  for (double p : {1e3, 1e5, 1e6, 1e7, 2e7}) {
    const Series s = hwprops::series({SeriesKind::isobar, p, 4, 700, 0, 97});
    const auto& t = col(s, "temperature");
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1], t[i]) << p << " row " << i;
    EXPECT_EQ(rows_of(s, RowKind::saturated_liquid).size(), 1u) << p;
  }
}

// An isochore: mixtures inside the dome at the given volume, the saturated state it meets at
// its edge next to the single-phase rows, the other saturated phase next to the mixtures.
TEST(Series, IsochoreLeavesTheDomeAtTheSaturatedVolume) {
  struct Case {
    double v;
    RowKind shared;  // the saturated phase of the given volume at the edge
    double to;       // deg C, below 100 MPa on the liquid's isochore
    Equation equation;
  };
  for (const Case& c : {Case{0.01, RowKind::saturated_vapour, 420, Equation::library},
                        Case{0.0012, RowKind::saturated_liquid, 340, Equation::library},
                        Case{0.01, RowKind::saturated_vapour, 420, Equation::iapws2017}}) {
    const Series s = hwprops::series({SeriesKind::isochore, c.v, 150, c.to, 10, 0, c.equation});
    const auto shared = rows_of(s, c.shared);
    const auto other = rows_of(s, c.shared == RowKind::saturated_vapour ? RowKind::saturated_liquid
                                                                        : RowKind::saturated_vapour);
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    ASSERT_EQ(shared[0], other[0] + 1);
    EXPECT_NEAR(col(s, "volume")[shared[0]], c.v, 1e-9 * c.v);
    for (std::size_t i = 0; i < s.kind.size(); ++i) {
      if (i < other[0]) {
        ASSERT_EQ(s.kind[i], RowKind::two_phase) << i;
        EXPECT_EQ(s.status[i], Status::two_phase);
        EXPECT_EQ(col(s, "volume")[i], c.v);
        EXPECT_TRUE(std::isnan(col(s, "viscosity")[i]));
        const double q = col(s, "quality")[i];
        EXPECT_TRUE(q > 0 && q < 1) << q;
      } else if (i > shared[0]) {
        ASSERT_EQ(s.kind[i], RowKind::state) << i;
        const double t = col(s, "temperature")[i];
        expect_state_row(s, i, hwprops::at(t, c.v, c.equation));
      }
    }
    // The pressure rises along the isochore through the edge.
    const auto& p = col(s, "pressure");
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1], p[i]) << i;
  }
}

// Saturation tables: two rows per given value, the liquid first, with the saturation's values;
// a value beyond the line a failed row that keeps it.
TEST(Series, SaturationTables) {
  for (bool by_pressure : {false, true}) {
    const SeriesRequest request = by_pressure
                                ? SeriesRequest{SeriesKind::saturation_by_pressure, 0, 1e4, 3e7, 2e6, 0}
                                : SeriesRequest{SeriesKind::saturation_by_temperature, 0, 25, 400, 25, 0};
    const Series s = hwprops::series(request);
    std::size_t i = 0;
    for (double x : hwprops::series_values(request)) {
      const hwprops::Saturation sat = by_pressure ? hwprops::saturation_at_pressure(x)
                                                  : hwprops::saturation_at_temperature(x);
      ASSERT_LT(i, s.kind.size());
      if (sat.status != hwprops::SaturationStatus::ok) {
        EXPECT_EQ(s.kind[i], RowKind::failed);
        EXPECT_EQ(s.status[i], Status::out_of_range);
        EXPECT_EQ(col(s, by_pressure ? "pressure" : "temperature")[i], x);
        EXPECT_TRUE(std::isnan(col(s, "enthalpy")[i]));
        ++i;
        continue;
      }
      ASSERT_EQ(s.kind[i], RowKind::saturated_liquid);
      ASSERT_EQ(s.kind[i + 1], RowKind::saturated_vapour);
      EXPECT_TRUE(same(col(s, "volume")[i], sat.v_liquid));
      EXPECT_TRUE(same(col(s, "volume")[i + 1], sat.v_vapour));
      // By pressure the rows read the given pressure, by temperature the saturation's.
      const double p = by_pressure ? x : sat.p;
      EXPECT_TRUE(same(col(s, "pressure")[i + 1], p));
      EXPECT_TRUE(same(col(s, "temperature")[i + 1], sat.t));
      EXPECT_NEAR(sat.p, p, 1e-9 * p);
      hwprops::State liquid = hwprops::at(sat.t, sat.v_liquid);
      liquid.pressure = p;
      expect_state_row(s, i, liquid);
      const hwprops::TwoPhaseTransport tr = hwprops::transport(sat);
      expect_transport_row(s, i, tr.liquid);
      expect_transport_row(s, i + 1, tr.vapour);
      i += 2;
    }
    EXPECT_EQ(i, s.kind.size());
  }
}

TEST(Series, FailedRowsKeepTheirGivenValues) {
  // 800 deg C is the library's last temperature.
  const Series s = hwprops::series({SeriesKind::isobar, 1e5, 700, 1000, 100, 0});
  ASSERT_EQ(s.kind.size(), 4u);
  EXPECT_EQ(s.kind[1], RowKind::state);
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(s.kind[i], RowKind::failed);
    EXPECT_EQ(s.status[i], Status::out_of_range);
    EXPECT_EQ(col(s, "temperature")[i], 700 + 100.0 * i);
    EXPECT_EQ(col(s, "pressure")[i], 1e5);
    EXPECT_TRUE(std::isnan(col(s, "density")[i]));
  }
}

// An isochore of the 2017 equation into the ice region: its range ends there, as its solve's.
TEST(Series, IsochoreStopsAtTheIceOfThe2017Equation) {
  const double v = 1.0 / 1150.0;  // compressed liquid, frozen at the low temperatures
  const Series s =
      hwprops::series({SeriesKind::isochore, v, -20, 40, 10, 0, Equation::iapws2017});
  bool seen_solid = false;
  for (std::size_t i = 0; i < s.kind.size(); ++i) {
    const double t = col(s, "temperature")[i];
    const hwprops::State st = hwprops::at(t, v, Equation::iapws2017);
    const bool solid = hwprops::solid_at(t, st.pressure);
    seen_solid = seen_solid || solid;
    EXPECT_EQ(s.kind[i] == RowKind::failed, solid || st.pressure > 1.2e9) << t;
  }
  EXPECT_TRUE(seen_solid);
}

TEST(Series, ColumnsHaveUnits) {
  const Series s = hwprops::series({SeriesKind::isobar, 1e5, 25, 50, 25, 0});
  EXPECT_EQ(hwprops::column(s, "temperature").unit, "deg C");
  EXPECT_EQ(hwprops::column(s, "viscosity").unit, "Pa s");
  EXPECT_EQ(hwprops::column(s, "thermal_conductivity").unit, "W/(m K)");
  EXPECT_EQ(hwprops::column(s, "surface_tension").unit, "N/m");
  for (const auto& c : s.columns) {
    EXPECT_FALSE(c.unit.empty()) << c.name;
    EXPECT_EQ(c.values.size(), s.kind.size()) << c.name;
  }
  EXPECT_THROW(hwprops::column(s, "colour"), std::out_of_range);
}

TEST(Series, BadRangesAreRefusedWithTheReason) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    SeriesRequest request;
    const char* reason;
  };
  const Case cases[] = {
      {{SeriesKind::isotherm, 300, 1e5, 2e7, 0, 0}, "a step or a count"},
      {{SeriesKind::isotherm, 300, 1e5, 2e7, 1e5, 10}, "a step or a count"},
      {{SeriesKind::isotherm, 300, 1e5, 2e7, -1e5, 0}, "leads away"},
      {{SeriesKind::isobar, 1e5, 100, 25, 25, 0}, "leads away"},
      {{SeriesKind::isotherm, 300, 1e5, 2e5, 1e6, 0}, "longer than the range"},
      {{SeriesKind::isotherm, 300, 1e5, 1e5, 1e4, 0}, "ends are equal"},
      {{SeriesKind::isotherm, 300, 1e5, 2e7, 0, 1}, "below 2"},
      {{SeriesKind::isotherm, 300, 1e5, 2e7, 0, -3}, "below 2"},
      {{SeriesKind::isotherm, 300, 1e5, 2e7, 1e-3, 0}, "more than"},
      {{SeriesKind::isotherm, 300, 0, 2e7, 1e5, 0}, "not a state"},
      {{SeriesKind::isotherm, 300, -1e5, 2e7, 1e5, 0}, "not a state"},
      {{SeriesKind::isotherm, -300, 1e5, 2e7, 1e5, 0}, "isotherm's temperature"},
      {{SeriesKind::isotherm, nan, 1e5, 2e7, 1e5, 0}, "not finite"},
      {{SeriesKind::isobar, 1e5, 25, inf, 25, 0}, "not finite"},
      {{SeriesKind::isobar, 1e5, 25, 100, nan, 0}, "not finite"},
      {{SeriesKind::isochore, 0, 25, 100, 25, 0}, "isochore's volume"},
      {{SeriesKind::saturation_by_temperature, 0, -274, 100, 25, 0}, "not a state"},
      {{static_cast<SeriesKind>(9), 0, 25, 100, 25, 0}, "unknown kind"},
      {{SeriesKind::isobar, 1e5, 25, 100, 25, 0, static_cast<Equation>(7)}, "unknown equation"},
  };
  for (const Case& c : cases) {
    try {
      hwprops::series(c.request);
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
