// The 2017 heavy-water equation: the release's check values to their printed digits (the reduced
// Helmholtz function at 500 K, 46.26 mol/dm3; p, cv, w, s at 11 states through the library's
// relations; saturation at 280, 450, 625 K), the reference state, and the consistency of every
// analytic derivative with the function below it.
//
// The check values are the published tables, copied from the data folder into
// tests/data/d2o2017; nothing here was recorded from this code.
#include "d2o2017_tables.h"
#include "iapws2017/iapws2017.h"

#include <gtest/gtest.h>
#include <hwprops/relations.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace eos = hwprops::iapws2017;
using hwprops::FreeEnergy;

// Molar quantities of the tables from the library's per-kilogram ones.
constexpr double kKgPerMol = eos::kMolarMass * 1e-3;

using hwtest::d2o2017::MatchesPrinted;
using hwtest::d2o2017::Table;

Table read_table(const std::string& name) { return hwtest::d2o2017::release_table(name); }

// (T in K, rho in mol/dm3) to the library's (t deg C, v m3/kg).
double celsius(double T) {
  return T - hwprops::kKelvinOffset;
}
double volume(double rho_molar) {
  return 1.0 / (rho_molar * eos::kMolarMass);
}

TEST(Iapws2017Tables, HelmholtzFunctionAt500K) {
  const Table t = read_table("eos2017_check_helmholtz.csv");
  ASSERT_EQ(t.rows.size(), 12u);
  const double tau = eos::kTc / 500.0;
  const double delta = 46.26 / eos::kRhocMolar;
  const eos::Reduced parts[2] = {eos::ideal(tau, delta), eos::residual(tau, delta)};
  for (const auto& row : t.rows) {
    ASSERT_EQ(row[0], "500");
    ASSERT_EQ(row[1], "46.26");
    const eos::Reduced& r = parts[row[2] == "ideal" ? 0 : 1];
    const std::map<std::string, double> computed{
        {"phi", r.phi},       {"phi_delta", r.phi_d},    {"phi_delta_delta", r.phi_dd},
        {"phi_tau", r.phi_t}, {"phi_tau_tau", r.phi_tt}, {"phi_delta_tau", r.phi_dt}};
    ASSERT_TRUE(computed.count(row[3])) << row[3];
    EXPECT_PRED_FORMAT2(MatchesPrinted, computed.at(row[3]), row[4]) << row[2] << " " << row[3];
  }
}

// p, cv, w and s come from the library's relations over the 2017 free energy, so this checks the
// free energy's face (units, signs, the six derivatives) as much as the equation.
TEST(Iapws2017Tables, SinglePhaseThroughRelations) {
  const Table t = read_table("eos2017_check_single_phase.csv");
  ASSERT_EQ(t.rows.size(), 11u);
  for (const auto& row : t.rows) {
    const double tc = celsius(std::stod(row[t.column("T_K")]));
    const double v = volume(std::stod(row[t.column("rho_mol_dm3")]));
    const hwprops::Relations r = hwprops::relations(tc, v, eos::free_energy(tc, v));
    SCOPED_TRACE(row[0] + " K, " + row[1] + " mol/dm3");
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.state.P / 1e6, row[t.column("p_MPa")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.derivatives.CV * kKgPerMol, row[t.column("cv_J_molK")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.derivatives.ACVEL, row[t.column("w_m_s")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.state.S * kKgPerMol, row[t.column("s_J_molK")]);
  }
}

TEST(Iapws2017Tables, Saturation) {
  const Table t = read_table("eos2017_check_saturation.csv");
  ASSERT_EQ(t.rows.size(), 3u);
  for (const auto& row : t.rows) {
    SCOPED_TRACE(row[0] + " K");
    const hwprops::SaturatedStates s = eos::saturation_at_temperature(celsius(std::stod(row[0])));
    ASSERT_EQ(s.status, hwprops::SaturationStatus::ok);
    EXPECT_PRED_FORMAT2(MatchesPrinted, s.p / 1e6, row[t.column("p_MPa")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, 1.0 / (s.v_liquid * eos::kMolarMass),
                        row[t.column("rhoL_mol_dm3")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, 1.0 / (s.v_vapour * eos::kMolarMass),
                        row[t.column("rhoV_mol_dm3")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, s.h_liquid * kKgPerMol, row[t.column("hL_J_mol")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, s.h_vapour * kKgPerMol, row[t.column("hV_J_mol")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, s.s_liquid * kKgPerMol, row[t.column("sL_J_molK")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, s.s_vapour * kKgPerMol, row[t.column("sV_J_molK")]);

    // The relations over the 2017 free energy give the same enthalpies and entropies (and so the
    // internal energies u = h - p v the tables imply).
    for (const auto& [v, h, entropy] :
         {std::tuple{s.v_liquid, "hL_J_mol", "sL_J_molK"}, {s.v_vapour, "hV_J_mol", "sV_J_molK"}}) {
      const hwprops::Relations r = hwprops::relations(s.t, v, eos::free_energy(s.t, v));
      EXPECT_PRED_FORMAT2(MatchesPrinted, r.state.H * kKgPerMol, row[t.column(h)]);
      EXPECT_PRED_FORMAT2(MatchesPrinted, r.state.S * kKgPerMol, row[t.column(entropy)]);
      EXPECT_NEAR(r.state.U, r.state.H - r.state.P * v, 1e-9 * std::fabs(r.state.H));
    }

    // The same states from the pressure.
    const hwprops::SaturatedStates q = eos::saturation_at_pressure(s.p);
    ASSERT_EQ(q.status, hwprops::SaturationStatus::ok);
    EXPECT_NEAR(q.t, s.t, 1e-9);
    EXPECT_NEAR(q.v_vapour / s.v_vapour, 1.0, 1e-10);
  }
}

// The zeros of energy and entropy: the saturated liquid at the triple point (published: |u'| below
// 1e-10 J/mol, |s'| below 1e-12 J/(mol K) with these a1, a2). Its pressure is the equation's own
// triple-point pressure, 0.661587 kPa, beside the 0.66159 kPa the ice curves use.
TEST(Iapws2017Tables, ReferenceStateAtTriplePoint) {
  const hwprops::SaturatedStates s = eos::saturation_at_temperature(3.819);
  ASSERT_EQ(s.status, hwprops::SaturationStatus::ok);
  EXPECT_NEAR(s.u_liquid * kKgPerMol, 0.0, 1e-10);
  EXPECT_NEAR(s.s_liquid * kKgPerMol, 0.0, 1e-12);
  const hwprops::Relations r =
      hwprops::relations(s.t, s.v_liquid, eos::free_energy(s.t, s.v_liquid));
  EXPECT_NEAR(r.state.U * kKgPerMol, 0.0, 1e-10);
  EXPECT_NEAR(r.state.S * kKgPerMol, 0.0, 1e-12);
  EXPECT_NEAR(s.h_liquid * kKgPerMol, 0.011988, 5e-7);
  EXPECT_NEAR(s.p, 661.587, 5e-4);
  EXPECT_NEAR(1.0 / (s.v_liquid * eos::kMolarMass), 55.188444, 5e-7);
  EXPECT_NEAR(1.0 / (s.v_vapour * eos::kMolarMass), 0.000287437, 5e-10);
}

// The pressure-temperature grid's 2017 columns (density, cp, speed of sound at 108 points: liquid,
// vapour, gas and supercritical up to 100 MPa and 800 deg C), computed independently of this code:
// the density at which this equation has the given pressure, by Newton's method from the printed
// density, and cp and w there, all to their printed digits.
TEST(Iapws2017Tables, PressureTemperatureGrid) {
  const Table g = hwtest::d2o2017::pt_grid();
  ASSERT_EQ(g.rows.size(), 108u);
  for (const auto& row : g.rows) {
    const double P = std::stod(row[g.column("P_MPa")]) * 1e6;
    const double t = std::stod(row[g.column("t_C")]);
    SCOPED_TRACE(row[0] + " MPa, " + row[1] + " C");
    const std::string& printed_rho = row[g.column("rho_2017")];
    double rho = std::stod(printed_rho);
    for (int i = 0; i < 30; ++i) {  // p(rho) = P; dp/drho = Z22 / rho^2
      const FreeEnergy z = eos::free_energy(t, 1.0 / rho);
      const double step = (-z.Z2 - P) / (z.Z22 / (rho * rho));
      rho -= step;
      if (std::fabs(step) <= 1e-15 * rho) break;
    }
    EXPECT_PRED_FORMAT2(MatchesPrinted, rho, printed_rho);
    const hwprops::Relations r = hwprops::relations(t, 1.0 / rho, eos::free_energy(t, 1.0 / rho));
    // A liquid's pressure carries the rounding of terms ten thousand times larger.
    EXPECT_NEAR(r.state.P / P, 1.0, 1e-9);
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.derivatives.CP, row[g.column("cp_2017")]);
    EXPECT_PRED_FORMAT2(MatchesPrinted, r.derivatives.ACVEL, row[g.column("w_2017")]);
  }
}

TEST(Iapws2017Constants, DerivedValues) {
  EXPECT_NEAR(eos::kRhoc, 355.9999698294, 1e-9);
  EXPECT_NEAR(eos::kR, 415.1519899530186, 1e-10);
  const hwprops::CriticalPoint cp = eos::critical_point();
  EXPECT_DOUBLE_EQ(cp.t + hwprops::kKelvinOffset, eos::kTc);
  EXPECT_DOUBLE_EQ(1.0 / cp.v, eos::kRhoc);
  // The equation's pressure at the published critical point rounds to the published pc.
  EXPECT_NEAR(cp.p, eos::kPc, 50.0);
}

// ---------------------------------------------------------------------------------------------
// Consistency: each analytic derivative against central differences of the function below it.

struct State {
  const char* name;
  double t, v;
};
// Liquid near the triple point, compressed liquid at 1 GPa, saturated-vapour-like gas, a dilute
// gas, near-critical, hot dense fluid at the upper temperature limit.
constexpr State kStates[] = {
    {"Liquid5C", 5.0, 1.0 / 1105.0},      {"Compressed", 25.0, 1.0 / 1300.0},
    {"Vapour150C", 150.0, 1.0 / 2.5},     {"DiluteGas", 400.0, 1000.0},
    {"NearCritical", 371.0, 1.0 / 340.0}, {"Hot", 551.85, 1.0 / 700.0}};

TEST(Iapws2017Consistency, FreeEnergyDerivativesAgainstDifferences) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const FreeEnergy z = eos::free_energy(s.t, s.v);
    const double ht = 1e-3;
    const double hv = 3e-6 * s.v;
    const FreeEnergy tp = eos::free_energy(s.t + ht, s.v);
    const FreeEnergy tm = eos::free_energy(s.t - ht, s.v);
    const FreeEnergy vp = eos::free_energy(s.t, s.v + hv);
    const FreeEnergy vm = eos::free_energy(s.t, s.v - hv);
    auto near = [](double numeric, double analytic, double scale, double tolerance = 1e-7) {
      EXPECT_NEAR(numeric, analytic, tolerance * scale) << "analytic " << analytic;
    };
    near((tp.Z - tm.Z) / (2 * ht), z.Z1, std::fabs(z.Z1) + std::fabs(z.Z) / 300.0);
    near((vp.Z - vm.Z) / (2 * hv), z.Z2, std::fabs(z.Z2) + std::fabs(z.Z) / s.v);
    near((tp.Z1 - tm.Z1) / (2 * ht), z.Z11, std::fabs(z.Z11));
    // Near the critical point Z22 is small beside the curvature of p(v): a looser bound there.
    near((vp.Z2 - vm.Z2) / (2 * hv), z.Z22, std::fabs(z.Z22), 1e-6);
    // Maxwell's relation (ds/dv)_T = (dp/dT)_v: both differences give the same Z12. Z1 is the
    // difference of phi and tau phi_t, ten times larger each, so its difference in v carries more
    // rounding.
    near((vp.Z1 - vm.Z1) / (2 * hv), z.Z12, std::fabs(z.Z12), 1e-6);
    near((tp.Z2 - tm.Z2) / (2 * ht), z.Z12, std::fabs(z.Z12));
  }
}

TEST(Iapws2017Consistency, ReducedDerivativesAgainstDifferences) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const double tau = eos::kTc / (s.t + hwprops::kKelvinOffset);
    const double delta = 1.0 / (s.v * eos::kRhoc);
    const double h = 1e-6;
    for (auto part : {&eos::ideal, &eos::residual}) {
      // The ideal part (ln delta) varies on the scale of delta, the residual part on the scale
      // of 1: in the dilute gas the residual part's step is absolute.
      const double hd = part == &eos::ideal ? delta * h : std::max(delta * h, 1e-6);
      const eos::Reduced r = part(tau, delta);
      const eos::Reduced tp = part(tau + h, delta), tm = part(tau - h, delta);
      const eos::Reduced dp = part(tau, delta + hd), dm = part(tau, delta - hd);
      const double scale = 1.0 + std::fabs(r.phi);
      EXPECT_NEAR((tp.phi - tm.phi) / (2 * h), r.phi_t, 1e-7 * scale);
      EXPECT_NEAR((dp.phi - dm.phi) / (2 * hd), r.phi_d, 1e-7 * (scale + std::fabs(r.phi_d)));
      EXPECT_NEAR((tp.phi_t - tm.phi_t) / (2 * h), r.phi_tt, 1e-7 * (1 + std::fabs(r.phi_tt)));
      EXPECT_NEAR((dp.phi_d - dm.phi_d) / (2 * hd), r.phi_dd, 1e-6 * (1 + std::fabs(r.phi_dd)));
      EXPECT_NEAR((dp.phi_t - dm.phi_t) / (2 * hd), r.phi_dt, 1e-7 * (1 + std::fabs(r.phi_dt)));
      EXPECT_NEAR((tp.phi_d - tm.phi_d) / (2 * h), r.phi_dt, 1e-7 * (1 + std::fabs(r.phi_dt)));
    }
  }
}

// The relations give every property of the 2017 equation: cp and h from the free energy against
// their definitions by differences at constant pressure (a pressure held by adjusting v).
TEST(Iapws2017Consistency, EnthalpyAndHeatCapacityAtConstantPressure) {
  const double t = 300.0;
  const double v = 1.0 / 800.0;
  const hwprops::Relations r = hwprops::relations(t, v, eos::free_energy(t, v));
  const double p = r.state.P;
  auto enthalpy_at = [p](double tt, double vv) {
    for (int i = 0; i < 50; ++i) {  // Newton on p(tt, vv) = p
      const FreeEnergy z = eos::free_energy(tt, vv);
      vv -= (-z.Z2 - p) / -z.Z22;
    }
    return hwprops::relations(tt, vv, eos::free_energy(tt, vv)).state.H;
  };
  const double h = 1e-3;
  EXPECT_NEAR((enthalpy_at(t + h, v) - enthalpy_at(t - h, v)) / (2 * h), r.derivatives.CP,
              1e-6 * r.derivatives.CP);
  EXPECT_NEAR(r.state.H, r.state.U + p * v, 1e-9 * std::fabs(r.state.H));
  EXPECT_GT(r.derivatives.CP, r.derivatives.CV);
}

TEST(Iapws2017FreeEnergy, UndefinedStatesAreNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][2] = {{-273.15, 0.001}, {-300.0, 0.001}, {25.0, 0.0},  {25.0, -1.0},
                             {nan, 0.001},     {25.0, nan},     {inf, 0.001}, {25.0, inf}};
  for (const auto& c : cases) {
    const FreeEnergy z = eos::free_energy(c[0], c[1]);
    for (double x : {z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22}) {
      EXPECT_TRUE(std::isnan(x)) << c[0] << " " << c[1];
    }
  }
}

// The residual part has no 1/delta: the dilute-gas limit is finite and the free energy tends to
// the ideal gas.
TEST(Iapws2017FreeEnergy, DiluteGasLimit) {
  const eos::Reduced r = eos::residual(1.2, 0.0);
  for (double x : {r.phi, r.phi_d, r.phi_t, r.phi_dd, r.phi_tt, r.phi_dt}) {
    EXPECT_TRUE(std::isfinite(x));
  }
  EXPECT_EQ(r.phi, 0.0);
  const double t = 500.0;
  const double v = 1e6;
  const FreeEnergy z = eos::free_energy(t, v);
  EXPECT_NEAR(-z.Z2 * v / (eos::kR * (t + hwprops::kKelvinOffset)), 1.0, 1e-8);
}

}  // namespace
