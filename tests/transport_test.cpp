// Transport properties: the releases' check values to their printed digits, the crossover
// functions against references computed independently, smoothness where an evaluation switches
// arrangement, and the range flags.
#include "transport/transport.h"

#include <gtest/gtest.h>
#include <hwprops/free_energy.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "iapws2017/iapws2017.h"

namespace tr = hwprops::transport_formulas;

namespace {

// One row of a check table: the number as printed, so the test knows its last digit.
struct CheckRow {
  int table;
  double T, rho;
  std::string printed;
  double value() const { return std::stod(printed); }
  // Half a unit in the last printed place: the value must round to the printed digits.
  double half_unit() const {
    const auto dot = printed.find('.');
    const int decimals = dot == std::string::npos ? 0 : int(printed.size() - dot - 1);
    return 0.5 * std::pow(10.0, -decimals);
  }
};

// table,T_K,rho_kg_m3,value,... (the first line names the columns).
std::vector<CheckRow> read_check_table(const std::string& file) {
  std::ifstream in(std::string(HW_TEST_DATA) + "/d2o2017/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<CheckRow> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string table, t, rho, value;
    std::getline(ss, table, ',');
    std::getline(ss, t, ',');
    std::getline(ss, rho, ',');
    std::getline(ss, value, ',');
    rows.push_back({std::stoi(table), std::stod(t), std::stod(rho), value});
  }
  return rows;
}

// Critical-enhancement inputs that switch it off: zero compressibilities give Delta chi = 0.
constexpr tr::CriticalInputs kNoEnhancement = {0.0, 0.0, 1.0, 1.0};

}  // namespace

// R17-20 Table 3 is computed without the critical enhancement (mu2 = 1), as the release tabulates
// it. The dilute-gas row (rho = 0) checks mu0 alone.
TEST(ViscosityRelease, Table3WithoutEnhancement) {
  int n = 0;
  for (const CheckRow& r : read_check_table("viscosity_R17-20_check.csv")) {
    if (r.table != 3) continue;
    SCOPED_TRACE("T = " + std::to_string(r.T) + " K, rho = " + std::to_string(r.rho));
    EXPECT_NEAR(tr::viscosity_background(r.T, r.rho) * 1e6, r.value(), r.half_unit());
    ++n;
  }
  EXPECT_EQ(n, 7);
  EXPECT_DOUBLE_EQ(tr::viscosity_background(298.15, 0.0), tr::viscosity_dilute_gas(298.15));
}

// R18-21 Table 3: the printed values are those without lambda2 (adding it changes no printed
// digit, which the test with the 2017 equation shows).
TEST(ConductivityRelease, Table3WithoutEnhancement) {
  int n = 0;
  for (const CheckRow& r : read_check_table("thermal_conductivity_R18-21_check.csv")) {
    if (r.table != 3) continue;
    SCOPED_TRACE("T = " + std::to_string(r.T) + " K, rho = " + std::to_string(r.rho));
    EXPECT_NEAR(tr::conductivity_background(r.T, r.rho) * 1e3, r.value(), r.half_unit());
    ++n;
  }
  EXPECT_EQ(n, 4);
}

// The critical-enhancement inputs of the 2017 equation at (T in K, rho in kg/m3).
tr::CriticalInputs inputs_2017(double T, double rho) {
  return tr::critical_inputs(T - 273.15, 1.0 / rho, hwprops::iapws2017::free_energy);
}

// R17-20 Table 4, 0.25 K above the critical temperature, with the enhancement and the 2017
// equation's compressibilities, as the release computes it. Also that Table 3 is unchanged by the
// enhancement where it is negligible, and that mu2 matters here (it is what the rows check).
TEST(ViscosityRelease, Table4NearCritical) {
  int n = 0;
  for (const CheckRow& r : read_check_table("viscosity_R17-20_check.csv")) {
    SCOPED_TRACE("table " + std::to_string(r.table) + ", rho = " + std::to_string(r.rho));
    if (r.rho == 0.0) continue;  // the dilute gas: no state of the equation at zero density
    const tr::CriticalInputs c = inputs_2017(r.T, r.rho);
    if (r.table == 4) {
      EXPECT_NEAR(tr::viscosity(r.T, r.rho, c) * 1e6, r.value(), r.half_unit());
      EXPECT_NEAR(tr::viscosity_and_conductivity(r.T, r.rho, c).viscosity,
                  tr::viscosity(r.T, r.rho, c), 1e-15 * r.value());
      ++n;
    } else if (r.T < 700.0) {
      EXPECT_NEAR(tr::viscosity(r.T, r.rho, c) * 1e6, r.value(), r.half_unit());
    }
  }
  EXPECT_EQ(n, 6);
  const tr::CriticalInputs c = inputs_2017(644.101, 345.0);
  EXPECT_GT(tr::viscosity_critical_factor(644.101, 345.0, c) - 1.0, 1e-3);
}

// R18-21 Tables 3 and 4, the full conductivity with lambda2 from the 2017 equation's cp, cv and
// compressibilities and the full viscosity (with its enhancement).
TEST(ConductivityRelease, Tables3And4WithEnhancement) {
  int n = 0;
  for (const CheckRow& r : read_check_table("thermal_conductivity_R18-21_check.csv")) {
    SCOPED_TRACE("table " + std::to_string(r.table) + ", T = " + std::to_string(r.T) +
                 ", rho = " + std::to_string(r.rho));
    if (r.rho == 0.0) continue;  // the dilute gas: no state of the equation at zero density
    const tr::CriticalInputs c = inputs_2017(r.T, r.rho);
    EXPECT_NEAR(tr::thermal_conductivity(r.T, r.rho, c) * 1e3, r.value(), r.half_unit());
    ++n;
  }
  EXPECT_EQ(n, 10);
  // At the critical density the enhancement is most of the conductivity.
  const tr::CriticalInputs c = inputs_2017(644.1, 356.0);
  const double mu = tr::viscosity(644.1, 356.0, c);
  EXPECT_GT(tr::conductivity_critical(644.1, 356.0, c, mu),
            2.0 * tr::conductivity_background(644.1, 356.0));
}

// Along the critical isochore the correlation length falls from infinity at Tc to 0 at 1.5 Tc, so
// it crosses every switch of the two crossover functions: Y from its series to the closed form at
// xi = 0.13 nm, Z at y = q_D xi = 0.1 (its series parts) and y = 1 (the release's arrangement).
// Around each, on a temperature grid of relative spacing 1e-5, the enhancement itself (mu2 - 1,
// lambda2) steps smoothly: each step within 0.1 % of the mean of its neighbours (the curvature of
// the enhancement cancels in that mean; a jump of a tenth of a per cent of one step does not).
TEST(CriticalEnhancement, SmoothAlongTheCriticalIsochore) {
  constexpr double rho = 356.0;
  const auto xi_at = [](double T) { return tr::correlation_length(T, rho, inputs_2017(T, rho)); };
  for (const double xi_switch : {tr::kYSeriesBelow, 0.1 * 0.36, 1.0 * 0.36}) {
    // xi falls with T: bisect for the temperature where it equals the switch.
    double lo = 645.0, hi = 960.0;
    for (int i = 0; i < 60; ++i) ((xi_at(0.5 * (lo + hi)) > xi_switch) ? lo : hi) = 0.5 * (lo + hi);
    const double Ts = 0.5 * (lo + hi);
    SCOPED_TRACE("xi = " + std::to_string(xi_switch) + " nm at T = " + std::to_string(Ts) + " K");
    std::vector<double> mu2, lambda2;
    for (int k = -50; k <= 50; ++k) {
      const double T = Ts * (1.0 + k * 1e-5);
      const tr::CriticalInputs c = inputs_2017(T, rho);
      mu2.push_back(tr::viscosity_critical_factor(T, rho, c) - 1.0);
      lambda2.push_back(tr::conductivity_critical(T, rho, c, tr::viscosity(T, rho, c)));
    }
    for (const auto* series : {&mu2, &lambda2}) {
      const std::vector<double>& f = *series;
      for (std::size_t i = 1; i + 2 < f.size(); ++i) {
        const double before = f[i] - f[i - 1];
        const double step = f[i + 1] - f[i];
        const double after = f[i + 2] - f[i + 1];
        ASSERT_LT(step, 0.0) << i;  // the enhancement fades as T rises
        ASSERT_NEAR(0.5 * (before + after) / step, 1.0, 1e-3) << i;
      }
    }
  }
}

// Table 3's 775 K, 400 kg/m3 is printed without mu2; with it the value is 1.3e-4 higher (as an
// independent evaluation of the release found). Pins that the enhancement is computed there at
// all, and why the table must be checked without it.
TEST(ViscosityRelease, Table3EnhancementWouldShowAt775K) {
  const tr::CriticalInputs c = inputs_2017(775.0, 400.0);
  const double ratio = tr::viscosity(775.0, 400.0, c) / tr::viscosity_background(775.0, 400.0);
  EXPECT_NEAR(ratio - 1.0, 1.3e-4, 0.05e-4);
}

// The state function of the releases' definition: the 2017 equation's state at (t, v), its
// pressure for the range flags.
TEST(StateTransport, Iapws2017) {
  const double t = 644.101 - 273.15, v = 1.0 / 345.0;
  const tr::Transport r = tr::transport_2017(t, v);
  EXPECT_EQ(r.basis, tr::Basis::iapws2017);
  EXPECT_NEAR(r.viscosity * 1e6, 43.225016, 0.5e-6);
  EXPECT_TRUE(r.viscosity_in_range);
  EXPECT_TRUE(r.conductivity_in_range);
  // Dense fluid at 800 K and 700 kg/m3 (about 170 MPa): in the conductivity's range, outside the
  // viscosity's.
  const tr::Transport hot = tr::transport_2017(800.0 - 273.15, 1.0 / 700.0);
  const double p = -hwprops::iapws2017::free_energy(800.0 - 273.15, 1.0 / 700.0).Z2;
  ASSERT_GT(p, 100e6);
  ASSERT_LT(p, 250e6);
  EXPECT_FALSE(hot.viscosity_in_range);
  EXPECT_TRUE(hot.conductivity_in_range);
  EXPECT_GT(hot.viscosity, 0.0);  // given all the same
}

// A zero (or negative) susceptibility difference gives xi = 0 and no enhancement at all, so the
// full properties equal the background ones exactly.
TEST(CriticalEnhancement, VanishesWithoutSusceptibilityExcess) {
  EXPECT_EQ(tr::correlation_length(298.15, 1100.0, kNoEnhancement), 0.0);
  EXPECT_EQ(tr::viscosity(298.15, 1100.0, kNoEnhancement),
            tr::viscosity_background(298.15, 1100.0));
  EXPECT_EQ(tr::thermal_conductivity(298.15, 1100.0, kNoEnhancement),
            tr::conductivity_background(298.15, 1100.0));
  // The reference compressibility larger than the state's (scaled by T_R/T): negative, clipped.
  const tr::CriticalInputs c = {1e-9, 1e-8, 4000.0, 3000.0};
  EXPECT_EQ(tr::correlation_length(700.0, 300.0, c), 0.0);
  const tr::CriticalInputs nan = {std::nan(""), 1e-8, 4000.0, 3000.0};
  EXPECT_TRUE(std::isnan(tr::viscosity(700.0, 300.0, nan)));
}

// Y of the viscosity enhancement against the release's closed form (arccos form, as written)
// evaluated in 80-digit arithmetic. The points below 0.13 nm test the series, the others the
// closed form; 1.9 nm is q_C xi = 1, where L(w) changes form. Near the switch each side is good
// to about 1e-8 (the rounding of the closed form, the truncation of the series).
TEST(CriticalEnhancement, ViscosityCrossoverAgainstHighPrecision) {
  struct Case {
    double xi, y;
  };
  constexpr Case kCases[] = {
      {0.001, 1.0274060203174696e-17}, {0.01, 1.0212115324311461e-11},
      {0.03, 7.2894232034492834e-9},   {0.05, 1.5140653731666235e-7},
      {0.069, 1.0056253256743888e-6},  {0.071, 1.1881817517267502e-6},
      {0.129, 3.5950907373627066e-5},  {0.131, 3.9144325847250411e-5},
      {1.0, 0.098635097220439337},     {1.9, 0.26851435399928429},
      {10.0, 1.1678130473845261},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("xi = " + std::to_string(c.xi));
    EXPECT_NEAR(tr::viscosity_crossover_y(c.xi), c.y, 2e-8 * c.y);
  }
  EXPECT_EQ(tr::viscosity_crossover_y(0.0), 0.0);
}

// No step where Y switches from the series to the closed form, nor at q_C xi = 1: on a grid of
// relative spacing 1e-4 every step is positive and within 0.1 % of its neighbour. Near the switch
// Y ~ xi^6, so a step is 6e-4 of Y and a jump of 6e-7 of Y would show (the release's own series
// steps by 3e-3 of Y at its switch point); the closed form's rounding there, 1e-8 of Y, stays
// below.
TEST(CriticalEnhancement, ViscosityCrossoverSmoothAcrossSwitches) {
  for (const double centre : {tr::kYSeriesBelow, 1.9}) {
    SCOPED_TRACE("around xi = " + std::to_string(centre));
    std::vector<double> y;
    for (int k = -200; k <= 200; ++k)
      y.push_back(tr::viscosity_crossover_y(centre * (1 + k * 1e-4)));
    for (std::size_t i = 1; i + 1 < y.size(); ++i) {
      const double step = y[i] - y[i - 1];
      const double next = y[i + 1] - y[i];
      ASSERT_GT(step, 0.0) << i;
      ASSERT_NEAR(next / step, 1.0, 0.001) << i;
    }
  }
}

// Z of the conductivity enhancement against the release's form in 50-digit arithmetic, from
// y = 1e-9 (where the release's double arithmetic would be noise and it sets Z = 0) to y = 50.
TEST(CriticalEnhancement, ConductivityCrossoverAgainstHighPrecision) {
  struct Case {
    double y, kappa, rho_bar, z;
  };
  constexpr Case kCases[] = {
      {1e-9, 2.0, 1.0, 3.1830988597158408e-10},  {1e-4, 1.5, 0.01, 3.1831342110356867e-5},
      {0.05, 30.0, 1.0, 0.015166685318384539},   {0.5, 3.0, 2.0, 0.10877317362841984},
      {1.0, 10.0, 1.0, 0.17776009214922068},     {2.0, 100.0, 1.0, 0.22143402602054622},
      {50.0, 1000.0, 1.0, 0.020346991077659215},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("y = " + std::to_string(c.y));
    EXPECT_NEAR(tr::conductivity_crossover_z(c.y, c.kappa, c.rho_bar), c.z, 1e-13 * c.z);
  }
  EXPECT_EQ(tr::conductivity_crossover_z(0.0, 2.0, 1.0), 0.0);
  // Zero density (the dilute gas): u = 0, Z is the first bracket alone.
  EXPECT_NEAR(tr::conductivity_crossover_z(1.0, 2.0, 0.0),
              2.0 / std::numbers::pi * (0.5 * std::atan(1.0) + 0.5), 1e-15);
}

// Z switches arrangement at y = 0.1 (its series parts) and y = 1: no step there either, at
// several kappa and densities.
TEST(CriticalEnhancement, ConductivityCrossoverSmoothAcrossSwitches) {
  for (const double centre : {0.1, 1.0}) {
    for (const double kappa : {1.01, 3.0, 1e3}) {
      for (const double rho_bar : {0.05, 1.0, 3.0}) {
        SCOPED_TRACE("y = " + std::to_string(centre) + ", kappa = " + std::to_string(kappa) +
                     ", rho_bar = " + std::to_string(rho_bar));
        std::vector<double> z;
        for (int k = -100; k <= 100; ++k)
          z.push_back(tr::conductivity_crossover_z(centre * (1 + k * 1e-5), kappa, rho_bar));
        for (std::size_t i = 1; i + 1 < z.size(); ++i) {
          const double step = z[i] - z[i - 1];
          const double next = z[i + 1] - z[i];
          ASSERT_NEAR(next / step, 1.0, 0.01) << i;
        }
      }
    }
  }
}

// R5-85: every tabulated value, rounded to 0.01 mN/m as the release prints it; 0 at Tc and no
// surface tension above.
TEST(SurfaceTension, ReleaseTable) {
  std::ifstream in(std::string(HW_TEST_DATA) + "/d2o2017/surface_tension_R5-85_check.csv");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  int n = 0;
  while (std::getline(in, line)) {
    const auto comma = line.find(',');
    const double T = std::stod(line.substr(0, comma));
    const double sigma = std::stod(line.substr(comma + 1));
    SCOPED_TRACE("T = " + line.substr(0, comma));
    EXPECT_EQ(std::round(tr::surface_tension(T) * 1e5), std::round(sigma * 100));
    EXPECT_TRUE(tr::surface_tension_in_range(T));
    ++n;
  }
  EXPECT_EQ(n, 20);
  EXPECT_EQ(tr::surface_tension(643.847), 0.0);
  EXPECT_TRUE(std::isnan(tr::surface_tension(650.0)));
  EXPECT_FALSE(tr::surface_tension_in_range(650.0));
  // Supercooled: a value, flagged.
  EXPECT_GT(tr::surface_tension(270.0), tr::surface_tension(276.95));
  EXPECT_FALSE(tr::surface_tension_in_range(270.0));
}

// The range flags at the corners of each release's region and on both sides of the ice
// boundaries. The melting pressures are the 2017 release's check values (270 K on ice Ih,
// 255 K on ice III, 275 K on ice V, 300 K on ice VI); the sublimation pressure at 245 K likewise.
TEST(Ranges, CornersAndIceBoundaries) {
  struct Case {
    const char* name;
    double T, p;  // K, Pa
    bool viscosity, conductivity;
  };
  constexpr double up = 1.0 + 1e-6, down = 1.0 - 1e-6;
  const Case kCases[] = {
      {"ambient liquid", 298.15, 0.1e6, true, true},
      {"775 K, 100 MPa", 775.0, 100e6, true, true},
      {"776 K, 1 MPa", 776.0, 1e6, false, true},
      {"775 K, 101 MPa", 775.0, 101e6, false, true},
      {"473 K, 200 MPa", 473.0, 200e6, true, true},
      {"474 K, 150 MPa", 474.0, 150e6, false, true},
      {"373 K, 250 MPa", 373.0, 250e6, true, true},
      {"373 K, 251 MPa", 373.0, 251e6, true, false},
      {"373 K, 960 MPa", 373.0, 960e6, true, false},
      {"373 K, 961 MPa", 373.0, 961e6, false, false},
      {"825 K, 250 MPa", 825.0, 250e6, false, true},
      {"826 K, 1 MPa", 826.0, 1e6, false, false},
      {"ice Ih side", 270.0, 83.7888413e6 * down, false, false},
      {"liquid above Ih", 270.0, 83.7888413e6 * up, true, true},
      {"liquid below III", 255.0, 236.470168e6 * down, true, true},
      {"ice III side", 255.0, 236.470168e6 * up, false, false},
      {"liquid below V", 275.0, 619.526971e6 * down, true, false},
      {"ice V side", 275.0, 619.526971e6 * up, false, false},
      {"liquid below VI", 300.0, 959.203594e6 * down, true, false},
      {"ice VI side", 300.0, 959.203594e6 * up, false, false},
      {"vapour below sublimation", 245.0, 3.27390934e1 * down, true, true},
      {"ice above sublimation", 245.0, 3.27390934e1 * up, false, false},
      {"no liquid at 250 K", 250.0, 300e6, false, false},
      {"zero pressure", 300.0, 0.0, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tr::viscosity_in_range(c.T, c.p), c.viscosity);
    EXPECT_EQ(tr::conductivity_in_range(c.T, c.p), c.conductivity);
  }
}

// The state functions with the library's own equation: the compressibility they pass on is the
// equation's (against a central difference of its pressure), and the result says it is not the
// releases' definition.
TEST(StateTransport, LibraryEquation) {
  const double t = 25.0, v = 0.0009;
  const tr::CriticalInputs c = tr::critical_inputs(t, v, hwprops::free_energy);
  const double h = 1e-7 * v;
  const double p_lo = -hwprops::free_energy(t, v + h).Z2;  // rho lower
  const double p_hi = -hwprops::free_energy(t, v - h).Z2;
  const double drho_dp = (1.0 / (v - h) - 1.0 / (v + h)) / (p_hi - p_lo);
  EXPECT_NEAR(c.drho_dp, drho_dp, 1e-6 * drho_dp);
  EXPECT_GT(c.cp, c.cv);

  const tr::Transport r = tr::transport_with(t, v, hwprops::free_energy);
  EXPECT_EQ(r.basis, tr::Basis::other_equation);
  EXPECT_TRUE(r.viscosity_in_range);
  EXPECT_TRUE(r.conductivity_in_range);
  // Far from the critical point the enhancement is nil: the formulation at this (T, rho).
  EXPECT_NEAR(r.viscosity, tr::viscosity_background(298.15, 1.0 / v), 1e-12 * r.viscosity);
  EXPECT_NEAR(r.thermal_conductivity, tr::conductivity_background(298.15, 1.0 / v),
              1e-12 * r.thermal_conductivity);
  EXPECT_NEAR(r.prandtl, r.kinematic_viscosity / r.thermal_diffusivity, 1e-14 * r.prandtl);
}
