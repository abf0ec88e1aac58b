// Transport properties through the public interface: the releases' check values from states of
// the IAPWS-2017 equation, the same numbers as the formulas for either equation's states, the
// range flags, what a state without transport properties gives, the two phases of a mixture, the
// surface tension and the C entry points.
#include <gtest/gtest.h>
#include <hwprops/hwprops.h>
#include <hwprops/hwprops_c.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "iapws2017/iapws2017.h"
#include "transport/transport.h"

namespace {

namespace tf = hwprops::transport_formulas;
using hwprops::Equation;
using hwprops::State;
using hwprops::Transport;
using hwprops::TransportStatus;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A state of the IAPWS-2017 equation at (t, v) as the interface reports one: every property from
// the relations of that equation's free energy, the equation field iapws2017. The public at() of
// this tree evaluates the library's equation only, so the test builds the 2017 state the same way
// at() builds a library one (free energy, relations, fields); the transport reads the state's
// temperature, volume, pressure, cp, cv and dp_dv_at_t, which this fills as at() would.
State state_2017(double t, double v) {
  const hwprops::Relations r = hwprops::relations(t, v, hwprops::iapws2017::free_energy(t, v));
  State s{};
  s.temperature = t;
  s.pressure = r.state.P;
  s.volume = v;
  s.density = 1.0 / v;
  s.helmholtz_energy = r.state.A;
  s.entropy = r.state.S;
  s.internal_energy = r.state.U;
  s.enthalpy = r.state.H;
  s.dp_dt_at_v = r.derivatives.DPDTCV;
  s.dp_dv_at_t = r.derivatives.DPDVCT;
  s.speed_of_sound = r.derivatives.ACVEL;
  s.cp = r.derivatives.CP;
  s.cv = r.derivatives.CV;
  s.equation = Equation::iapws2017;
  return s;
}

// One row of a release's check table, with its printed digits.
struct CheckRow {
  int table;
  double T, rho;
  std::string printed;
  double value() const { return std::stod(printed); }
  double half_unit() const {
    const auto dot = printed.find('.');
    const int decimals = dot == std::string::npos ? 0 : int(printed.size() - dot - 1);
    return 0.5 * std::pow(10.0, -decimals);
  }
};

// Files of the form table,T_K,rho_kg_m3,value,... (surface tension: T_K,value).
std::vector<CheckRow> read_rows(const std::string& file, bool with_table_and_rho) {
  std::ifstream in(std::string(HW_TEST_DATA) + "/d2o2017/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<CheckRow> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string table = "0", t, rho = "0", value;
    if (with_table_and_rho) std::getline(ss, table, ',');
    std::getline(ss, t, ',');
    if (with_table_and_rho) std::getline(ss, rho, ',');
    std::getline(ss, value, ',');
    rows.push_back({std::stoi(table), std::stod(t), std::stod(rho), value});
  }
  return rows;
}

bool same_bits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

void expect_same(const Transport& a, const tf::Transport& b) {
  EXPECT_EQ(a.status, TransportStatus::ok);
  EXPECT_TRUE(same_bits(a.viscosity, b.viscosity)) << a.viscosity << " " << b.viscosity;
  EXPECT_TRUE(same_bits(a.thermal_conductivity, b.thermal_conductivity));
  EXPECT_TRUE(same_bits(a.kinematic_viscosity, b.kinematic_viscosity));
  EXPECT_TRUE(same_bits(a.thermal_diffusivity, b.thermal_diffusivity));
  EXPECT_TRUE(same_bits(a.prandtl, b.prandtl));
  EXPECT_EQ(a.viscosity_in_range, b.viscosity_in_range);
  EXPECT_EQ(a.conductivity_in_range, b.conductivity_in_range);
}

void expect_no_values(const Transport& r, TransportStatus status) {
  EXPECT_EQ(r.status, status);
  for (double x : {r.viscosity, r.thermal_conductivity, r.kinematic_viscosity,
                   r.thermal_diffusivity, r.prandtl}) {
    EXPECT_TRUE(std::isnan(x));
  }
  EXPECT_FALSE(r.viscosity_in_range || r.conductivity_in_range || r.releases_definition);
}

}  // namespace

// The releases' Tables 4 (0.25 K above Tc, with both critical enhancements) and the Tables 3 rows
// at a density (the dilute-gas rows, rho = 0, are no state), from the full transport() of 2017
// states. The viscosity's Table 3 leaves the enhancement out: at 298 and 373 K that changes no
// printed digit, at 775 K (still below the reference temperature 966 K, so the enhancement is
// not zero there) it adds 1.4e-7 of the value at 100 kg/m3 and 1.3e-4 at 400 kg/m3, which the
// test bounds; the formulas' own tests check those rows without it.
TEST(TransportApi, ReleaseCheckValuesFromStatesOfThe2017Equation) {
  int viscosity_rows = 0, conductivity_rows = 0;
  for (const CheckRow& r : read_rows("viscosity_R17-20_check.csv", true)) {
    if (r.rho == 0.0) continue;
    SCOPED_TRACE("viscosity table " + std::to_string(r.table) + ", T = " + std::to_string(r.T) +
                 ", rho = " + std::to_string(r.rho));
    const Transport t = hwprops::transport(state_2017(r.T - 273.15, 1.0 / r.rho));
    ASSERT_EQ(t.status, TransportStatus::ok);
    EXPECT_TRUE(t.releases_definition);
    EXPECT_TRUE(t.viscosity_in_range);
    if (r.table == 3 && r.T > 700.0) {
      EXPECT_GE(t.viscosity * 1e6, r.value() - r.half_unit());
      EXPECT_LT(t.viscosity * 1e6, r.value() * (1.0 + 2e-4));
    } else {
      EXPECT_NEAR(t.viscosity * 1e6, r.value(), r.half_unit());
    }
    ++viscosity_rows;
  }
  for (const CheckRow& r : read_rows("thermal_conductivity_R18-21_check.csv", true)) {
    if (r.rho == 0.0) continue;
    SCOPED_TRACE("conductivity table " + std::to_string(r.table) + ", T = " +
                 std::to_string(r.T) + ", rho = " + std::to_string(r.rho));
    const Transport t = hwprops::transport(state_2017(r.T - 273.15, 1.0 / r.rho));
    ASSERT_EQ(t.status, TransportStatus::ok);
    EXPECT_TRUE(t.releases_definition);
    EXPECT_TRUE(t.conductivity_in_range);
    EXPECT_NEAR(t.thermal_conductivity * 1e3, r.value(), r.half_unit());
    ++conductivity_rows;
  }
  EXPECT_EQ(viscosity_rows, 12);
  EXPECT_EQ(conductivity_rows, 10);
}

// transport(state) takes cp, cv, (dP/dv)_T and p from the state instead of evaluating them again:
// the numbers are those of the formulas fed by the equation at (t, v), to the last bit, for the
// library's states (from at() and from solve()) and for 2017 states, across liquid, vapour,
// near-critical, supercritical and metastable states.
TEST(TransportApi, StateTransportIsTheFormulasAtTheStatesEquation) {
  struct Point {
    double t, v;
  };
  const Point points[] = {{25.0, 0.0009},   {100.0, 1.6},   {300.0, 0.0014}, {300.0, 0.01},
                          {370.8, 0.00281}, {380.0, 0.0028}, {500.0, 0.03},  {3.9, 0.000905}};
  for (const Point& p : points) {
    SCOPED_TRACE("t = " + std::to_string(p.t) + ", v = " + std::to_string(p.v));
    const Transport lib = hwprops::transport(hwprops::at(p.t, p.v));
    expect_same(lib, tf::transport_with(p.t, p.v, hwprops::free_energy));
    EXPECT_FALSE(lib.releases_definition);
    const Transport eq17 = hwprops::transport(state_2017(p.t, p.v));
    expect_same(eq17, tf::transport_2017(p.t, p.v));
    EXPECT_TRUE(eq17.releases_definition);
  }
  const hwprops::Result r =
      hwprops::solve(hwprops::Pair::pressure_temperature, 1.0e5, 25.0);
  ASSERT_EQ(r.status, hwprops::Status::ok);
  expect_same(hwprops::transport(r.state),
              tf::transport_with(r.state.temperature, r.state.volume, hwprops::free_energy));
  // The quantities that follow, from their definitions.
  const Transport t = hwprops::transport(r.state);
  EXPECT_DOUBLE_EQ(t.kinematic_viscosity, t.viscosity / r.state.density);
  EXPECT_DOUBLE_EQ(t.thermal_diffusivity, t.thermal_conductivity / (r.state.density * r.state.cp));
  EXPECT_DOUBLE_EQ(t.prandtl, t.kinematic_viscosity / t.thermal_diffusivity);
}

// The range flags at the state's own temperature and pressure, each release's bounds on either
// side, and the ice region; outside, the values are still given.
TEST(TransportApi, RangeFlags) {
  struct Case {
    const char* what;
    double t, v;
    bool viscosity, conductivity;
  };
  const Case cases[] = {
      {"ambient liquid, 13 MPa", 25.0, 0.0009, true, true},
      {"liquid at 162 MPa: under both pressure limits at 298 K", 25.0, 0.00085, true, true},
      {"liquid at 279 MPa: above the conductivity's 250 MPa", 25.0, 0.00082, true, false},
      {"473.15 K at 676 MPa: above the viscosity's 200 MPa at that T", 200.0, 0.0008, false,
       false},
      {"793 K at 10 MPa: above the viscosity's 775 K", 520.0, 0.03, false, true},
      {"873 K at 11 MPa: above both", 600.0, 0.03, false, false},
      {"0 deg C at 0.28 MPa: ice Ih is the stable phase", 0.0, 0.000905, false, false},
      {"near critical", 380.0, 0.0028, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const State s = hwprops::at(c.t, c.v);
    const Transport t = hwprops::transport(s);
    ASSERT_EQ(t.status, TransportStatus::ok);
    EXPECT_TRUE(std::isfinite(t.viscosity) && t.viscosity > 0.0);
    EXPECT_TRUE(std::isfinite(t.thermal_conductivity) && t.thermal_conductivity > 0.0);
    EXPECT_EQ(t.viscosity_in_range, c.viscosity);
    EXPECT_EQ(t.conductivity_in_range, c.conductivity);
  }
}

// No transport properties where there is no single-phase state: every number NaN, every flag
// false, the status naming why.
TEST(TransportApi, StatesWithoutTransportProperties) {
  expect_no_values(hwprops::transport(hwprops::at(kNaN, 0.001)), TransportStatus::no_state);
  expect_no_values(hwprops::transport(hwprops::at(25.0, -0.001)), TransportStatus::no_state);
  expect_no_values(hwprops::transport(hwprops::at(-300.0, 0.001)), TransportStatus::no_state);
  State odd = hwprops::at(25.0, 0.0009);
  odd.equation = static_cast<Equation>(7);
  expect_no_values(hwprops::transport(odd), TransportStatus::no_state);
  // Inside the dome: flagged unstable by at(); and a state that is not flagged but whose
  // isotherm rises, (dP/dv)_T >= 0, is no state of the fluid either.
  const State inside = hwprops::at(350.0, 0.004);
  ASSERT_TRUE(inside.unstable);
  expect_no_values(hwprops::transport(inside), TransportStatus::unstable);
  State unflagged = inside;
  unflagged.unstable = false;
  expect_no_values(hwprops::transport(unflagged), TransportStatus::unstable);
  // A mixture's state has no derivatives of a single phase.
  const hwprops::Result r = hwprops::solve(hwprops::Pair::enthalpy_pressure, 1.0e6, 1.0e5);
  ASSERT_EQ(r.status, hwprops::Status::two_phase);
  expect_no_values(hwprops::transport(r.state), TransportStatus::mixture);
  // A metastable state is a state of the fluid: it has its values.
  const State superheated = hwprops::at(300.0, 0.01);
  ASSERT_TRUE(superheated.metastable);
  EXPECT_EQ(hwprops::transport(superheated).status, TransportStatus::ok);
}

// Each saturated state of a mixture with its own values, those of its single-phase state, of
// either equation; none for a saturation that did not succeed.
TEST(TransportApi, TwoPhaseGivesEachSaturatedState) {
  const hwprops::Result r = hwprops::solve(hwprops::Pair::enthalpy_pressure, 1.0e6, 1.0e5);
  ASSERT_EQ(r.status, hwprops::Status::two_phase);
  const hwprops::Saturation& sat = r.saturation;
  const hwprops::TwoPhaseTransport two = hwprops::transport(sat);
  expect_same(two.liquid, tf::transport_with(sat.t, sat.v_liquid, hwprops::free_energy));
  expect_same(two.vapour, tf::transport_with(sat.t, sat.v_vapour, hwprops::free_energy));
  EXPECT_FALSE(two.liquid.releases_definition || two.vapour.releases_definition);
  // The liquid near 100 deg C is about 25 times as viscous as its vapour.
  EXPECT_GT(two.liquid.viscosity, 20.0 * two.vapour.viscosity);
  EXPECT_GT(two.liquid.thermal_conductivity, 20.0 * two.vapour.thermal_conductivity);

  const hwprops::Saturation s17 = hwprops::iapws2017::saturation_at_temperature(200.0);
  ASSERT_EQ(s17.status, hwprops::SaturationStatus::ok);
  const hwprops::TwoPhaseTransport t17 = hwprops::transport(s17, Equation::iapws2017);
  expect_same(t17.liquid, tf::transport_2017(s17.t, s17.v_liquid));
  expect_same(t17.vapour, tf::transport_2017(s17.t, s17.v_vapour));
  EXPECT_TRUE(t17.liquid.releases_definition && t17.vapour.releases_definition);

  const hwprops::Saturation above = hwprops::saturation_at_temperature(400.0);
  ASSERT_NE(above.status, hwprops::SaturationStatus::ok);
  const hwprops::TwoPhaseTransport none = hwprops::transport(above);
  expect_no_values(none.liquid, TransportStatus::no_state);
  expect_no_values(none.vapour, TransportStatus::no_state);
  expect_no_values(hwprops::transport(sat, static_cast<Equation>(-1)).liquid,
                   TransportStatus::no_state);
}

// The release's table (mN/m, to its printed digits) at t = T - 273.15, and the ends of its range:
// 3.8 deg C and the critical temperature, where the interface vanishes; NaN outside.
TEST(TransportApi, SurfaceTension) {
  int n = 0;
  for (const CheckRow& r : read_rows("surface_tension_R5-85_check.csv", false)) {
    SCOPED_TRACE("T = " + std::to_string(r.T));
    const double t = r.T - 273.15;
    EXPECT_TRUE(hwprops::surface_tension_in_range(t));
    EXPECT_NEAR(hwprops::surface_tension(t) * 1e3, r.value(), r.half_unit());
    ++n;
  }
  EXPECT_EQ(n, 20);
  EXPECT_EQ(hwprops::surface_tension(hwprops::kSurfaceTensionMaxTemperature), 0.0);
  EXPECT_GT(hwprops::surface_tension(hwprops::kSurfaceTensionMinTemperature), 0.0749);
  for (double t : {370.698, 500.0, kNaN}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(std::isnan(hwprops::surface_tension(t)));
    EXPECT_FALSE(hwprops::surface_tension_in_range(t));
  }
  // A supercooled liquid: the value is given, flagged outside the release's range.
  for (double t : {3.79, -20.0}) {
    SCOPED_TRACE(t);
    EXPECT_GT(hwprops::surface_tension(t), hwprops::surface_tension(3.8));
    EXPECT_FALSE(hwprops::surface_tension_in_range(t));
  }
  // The saturation line of either equation begins inside the range.
  EXPECT_TRUE(hwprops::surface_tension_in_range(hwprops::kTriplePointTemperature));
}

// The C entry points give the C++ numbers, copy the flags as 0/1, and keep a NULL pointer or an
// equation number that names none from reaching the library.
TEST(TransportApi, CEntryPoints) {
  hwprops_state cs;
  ASSERT_EQ(hwprops_at(25.0, 0.0009, &cs), HWPROPS_OK);
  hwprops_transport_values ct;
  EXPECT_EQ(hwprops_transport(&cs, &ct), HWPROPS_TRANSPORT_OK);
  const Transport t = hwprops::transport(hwprops::at(25.0, 0.0009));
  EXPECT_EQ(ct.status, HWPROPS_TRANSPORT_OK);
  EXPECT_EQ(ct.viscosity, t.viscosity);
  EXPECT_EQ(ct.thermal_conductivity, t.thermal_conductivity);
  EXPECT_EQ(ct.kinematic_viscosity, t.kinematic_viscosity);
  EXPECT_EQ(ct.thermal_diffusivity, t.thermal_diffusivity);
  EXPECT_EQ(ct.prandtl, t.prandtl);
  EXPECT_EQ(ct.viscosity_in_range, 1);
  EXPECT_EQ(ct.conductivity_in_range, 1);
  EXPECT_EQ(ct.releases_definition, 0);

  // A 2017 state handed over in the C struct is the releases' definition.
  const State s17 = state_2017(370.951, 1.0 / 345.0);  // 644.101 K, a Table 4 row
  hwprops_state c17 = cs;
  c17.temperature = s17.temperature;
  c17.volume = s17.volume;
  c17.pressure = s17.pressure;
  c17.cp = s17.cp;
  c17.cv = s17.cv;
  c17.dp_dv_at_t = s17.dp_dv_at_t;
  c17.equation = HWPROPS_EQUATION_IAPWS2017;
  EXPECT_EQ(hwprops_transport(&c17, &ct), HWPROPS_TRANSPORT_OK);
  EXPECT_EQ(ct.releases_definition, 1);
  EXPECT_NEAR(ct.viscosity * 1e6, 43.225016, 0.5e-6);

  hwprops_result cr;
  ASSERT_EQ(hwprops_solve(HWPROPS_ENTHALPY_PRESSURE, 1.0e6, 1.0e5, HWPROPS_PHASE_AUTOMATIC,
                          nullptr, nullptr, &cr),
            HWPROPS_TWO_PHASE);
  EXPECT_EQ(hwprops_transport(&cr.state, &ct), HWPROPS_TRANSPORT_MIXTURE);
  EXPECT_TRUE(std::isnan(ct.viscosity));

  cs.equation = 42;
  EXPECT_EQ(hwprops_transport(&cs, &ct), HWPROPS_TRANSPORT_NO_STATE);
  EXPECT_TRUE(std::isnan(ct.thermal_conductivity));
  EXPECT_EQ(ct.viscosity_in_range, 0);

  EXPECT_EQ(hwprops_transport(nullptr, &ct), HWPROPS_INVALID_INPUT);
  EXPECT_EQ(ct.status, HWPROPS_INVALID_INPUT);
  EXPECT_TRUE(std::isnan(ct.prandtl));
  EXPECT_EQ(hwprops_transport(&cs, nullptr), HWPROPS_INVALID_INPUT);

  int in_range = -1;
  EXPECT_EQ(hwprops_surface_tension(100.0, &in_range), hwprops::surface_tension(100.0));
  EXPECT_EQ(in_range, 1);
  EXPECT_TRUE(std::isnan(hwprops_surface_tension(400.0, &in_range)));
  EXPECT_EQ(in_range, 0);
  EXPECT_EQ(hwprops_surface_tension(50.0, nullptr), hwprops::surface_tension(50.0));
}
