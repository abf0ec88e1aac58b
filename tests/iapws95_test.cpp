// The 1995 ordinary-water equation: the release's check values to their printed digits (the
// reduced Helmholtz function at 500 K, 838.025 kg/m3; p, cv, w, s at 11 states through the
// library's relations; saturation at 275, 450, 625 K, from the temperature and from the
// pressure), the ancillary equations, the reference state and the triple point, the critical
// point and the approach to it, the isotherms' branches, and the consistency of every analytic
// derivative with the function below it.
//
// The check values are the published tables, copied into tests/data/h2o95; nothing here was
// recorded from this code. The few numbers with more digits than the tables print come from an
// independent evaluation of the same formulas in 40-digit arithmetic, and say so.
#include "d2o2017_tables.h"
#include "iapws95/branch.h"
#include "iapws95/iapws95.h"
#include "iapws95/policy.h"

#include <gtest/gtest.h>
#include <hwprops/relations.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

namespace eos = hwprops::iapws95;
using hwprops::FreeEnergy;
using hwprops::SaturatedStates;
using hwprops::SaturationStatus;
using hwtest::d2o2017::MatchesPrinted;
using hwtest::d2o2017::Table;

Table read_table(const std::string& name) {
  return hwtest::d2o2017::read_table_at(std::string(HW_TEST_DATA) + "/h2o95/" + name);
}

double celsius(double T) { return T - eos::kTZero; }

// The rows of one release table.
std::vector<std::vector<std::string>> rows_of(const Table& t, const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : t.rows) {
    if (row[t.column("table")] == table) rows.push_back(row);
  }
  return rows;
}

TEST(Iapws95Tables, HelmholtzFunctionAt500K) {
  const Table t = read_table("check_values.csv");
  const auto rows = rows_of(t, "6");
  ASSERT_EQ(rows.size(), 12u);
  const double tau = eos::kTc / 500.0;
  const double delta = 838.025 / eos::kRhoc;
  const eos::Reduced parts[2] = {eos::ideal(tau, delta), eos::residual(tau, delta)};
  for (const auto& row : rows) {
    ASSERT_EQ(row[t.column("T_K")], "500");
    ASSERT_EQ(row[t.column("rho_kg_m3")], "838.025");
    const std::string& q = row[t.column("quantity")];
    const bool ideal = q.rfind("phi0", 0) == 0;
    const eos::Reduced& r = parts[ideal ? 0 : 1];
    const std::map<std::string, double> computed{
        {"", r.phi},          {"_delta", r.phi_d},     {"_deltadelta", r.phi_dd},
        {"_tau", r.phi_t},    {"_tautau", r.phi_tt},   {"_deltatau", r.phi_dt}};
    const std::string derivative = q.substr(4);
    ASSERT_TRUE(computed.count(derivative)) << q;
    EXPECT_PRED_FORMAT2(MatchesPrinted, computed.at(derivative), row[t.column("printed_value")])
        << q;
  }
}

// p, cv, w and s come from the library's relations over the 1995 free energy, so this checks the
// free energy's face (units, signs, the six derivatives) as much as the equation.
TEST(Iapws95Tables, SinglePhaseThroughRelations) {
  const Table t = read_table("check_values.csv");
  const auto rows = rows_of(t, "7");
  ASSERT_EQ(rows.size(), 44u);
  for (const auto& row : rows) {
    const double tc = celsius(std::stod(row[t.column("T_K")]));
    const double v = 1.0 / std::stod(row[t.column("rho_kg_m3")]);
    const hwprops::Relations r = hwprops::relations(tc, v, eos::free_energy(tc, v));
    const std::map<std::string, double> computed{{"p", r.state.P / 1e6},
                                                 {"cv", r.derivatives.CV / 1e3},
                                                 {"w", r.derivatives.ACVEL},
                                                 {"s", r.state.S / 1e3}};
    const std::string& q = row[t.column("quantity")];
    SCOPED_TRACE(row[t.column("T_K")] + " K, " + row[t.column("rho_kg_m3")] + " kg/m3, " + q);
    ASSERT_TRUE(computed.count(q));
    EXPECT_PRED_FORMAT2(MatchesPrinted, computed.at(q), row[t.column("printed_value")]);
  }
}

double saturated(const SaturatedStates& s, const std::string& q) {
  const std::map<std::string, double> m{
      {"p_sat", s.p / 1e6},         {"rho_liq", 1.0 / s.v_liquid}, {"rho_vap", 1.0 / s.v_vapour},
      {"h_liq", s.h_liquid / 1e3},  {"h_vap", s.h_vapour / 1e3},   {"s_liq", s.s_liquid / 1e3},
      {"s_vap", s.s_vapour / 1e3}};
  EXPECT_TRUE(m.count(q)) << q;
  return m.count(q) ? m.at(q) : std::numeric_limits<double>::quiet_NaN();
}

// From the temperature: every value to its printed digits. From the pressure: the printed
// pressure (nine figures, so 5e-10 of itself) gives the table's temperature to 1e-7 K and the
// other values to 1e-8 of themselves; and the computed pressure gives back the states it came
// from.
TEST(Iapws95Tables, Saturation) {
  const Table t = read_table("check_values.csv");
  const auto rows = rows_of(t, "8");
  ASSERT_EQ(rows.size(), 21u);
  std::map<std::string, double> printed_p;
  for (const auto& row : rows) {
    if (row[t.column("quantity")] == "p_sat") {
      printed_p[row[t.column("T_K")]] = std::stod(row[t.column("printed_value")]) * 1e6;
    }
  }
  ASSERT_EQ(printed_p.size(), 3u);
  for (const auto& row : rows) {
    const std::string& T = row[t.column("T_K")];
    const std::string& q = row[t.column("quantity")];
    SCOPED_TRACE(T + " K, " + q);
    const SaturatedStates s = eos::saturation_at_temperature(celsius(std::stod(T)));
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_PRED_FORMAT2(MatchesPrinted, saturated(s, q), row[t.column("printed_value")]);

    const SaturatedStates back = eos::saturation_at_pressure(s.p);
    ASSERT_EQ(back.status, SaturationStatus::ok);
    EXPECT_NEAR(back.t, s.t, 1e-9);
    EXPECT_NEAR(saturated(back, q) / saturated(s, q), 1.0, 1e-10);

    const SaturatedStates from_printed = eos::saturation_at_pressure(printed_p.at(T));
    ASSERT_EQ(from_printed.status, SaturationStatus::ok);
    EXPECT_NEAR(from_printed.t, s.t, 1e-7);
    EXPECT_NEAR(saturated(from_printed, q) / std::stod(row[t.column("printed_value")]), 1.0,
                1e-8);
  }
}

// Two of the 77 values lie within 8e-12 of themselves of a rounding boundary: rho'' at 275 K,
// 0.00550664918504123 kg/m3 (above the boundary 0.005506649185 by 0.004 of the last printed
// unit), and p at 500 K, 1084.564 kg/m3, 700.000405494585 MPa (below the boundary 700.0004055 by
// 0.005 of the unit), both in 40-digit arithmetic. The evaluation reaches both within 3e-14 of
// those values, so they print as the release prints them with a margin of more than 200 times
// the evaluation's error: the compressed liquid's pressure comes from 1 + delta phir_d, about 2.8
// there, without cancellation (2e-15 off); the vapour density from the Newton solve of equal
// pressure and Gibbs energy, converged to steps of 1e-13, which carries the rounding of the
// liquid's Gibbs energy, terms of up to 30 in R T (3e-14 off).
TEST(Iapws95Tables, ValuesNearARoundingBoundary) {
  const SaturatedStates s = eos::saturation_at_temperature(celsius(275.0));
  ASSERT_EQ(s.status, SaturationStatus::ok);
  EXPECT_NEAR(1.0 / s.v_vapour / 0.0055066491850412278, 1.0, 1e-13);
  EXPECT_GT(1.0 / s.v_vapour, 0.005506649185);
  const double v = 1.0 / 1084.564;
  const double p = hwprops::relations(226.85, v, eos::free_energy(226.85, v)).state.P / 1e6;
  EXPECT_NEAR(p / 700.00040549458478541, 1.0, 1e-14);
  EXPECT_LT(p, 700.0004055);
}

// The ancillary equations against the supplementary release's own values; they are the starts
// of the saturation solve, close to but not the same as the equation's saturation.
TEST(Iapws95Tables, AncillaryEquations) {
  const Table t = read_table("ancillary_check_values.csv");
  ASSERT_EQ(t.rows.size(), 9u);
  for (const auto& row : t.rows) {
    const double T = std::stod(row[t.column("T_K")]);
    const eos::AncillarySaturation a = eos::ancillary_saturation(celsius(T));
    const std::string& q = row[t.column("equation")];
    const double value = q == "p_sat" ? a.pressure / 1e6 : q == "rho_liq" ? a.liquid : a.vapour;
    const double half = 0.5 * std::pow(10.0, -std::stoi(row[t.column("decimals")]));
    EXPECT_NEAR(value, std::stod(row[t.column("value")]), half * (1 + 1e-9)) << q << " " << T;
  }
  EXPECT_TRUE(std::isnan(eos::ancillary_saturation(celsius(273.0)).pressure));
  EXPECT_TRUE(std::isnan(eos::ancillary_saturation(celsius(eos::kTc + 1e-9)).liquid));
}

// The zeros of energy and entropy: u and s of the saturated liquid at the triple point (zero to
// the 14 digits of n0_1 and n0_2: -8e-9 J/kg and 3e-12 J/(kg K) in 40 digits), and the
// triple point of the equation itself (611.654771007894 Pa, 999.792520031621 and
// 0.00485457572477859 kg/m3, published with the 2009 revision).
TEST(Iapws95Tables, ReferenceStateAndTriplePoint) {
  for (const SaturatedStates& s :
       {eos::triple_point(), eos::saturation_at_temperature(0.01)}) {
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_NEAR(s.t + eos::kTZero, 273.16, 1e-12);
    EXPECT_NEAR(s.u_liquid, 0.0, 1e-7);
    EXPECT_NEAR(s.s_liquid, 0.0, 1e-10);
    EXPECT_NEAR(s.p / 611.654771007894, 1.0, 1e-12);
    EXPECT_NEAR(1.0 / s.v_liquid / 999.792520031621, 1.0, 1e-12);
    EXPECT_NEAR(1.0 / s.v_vapour / 0.00485457572477859, 1.0, 1e-12);
    const hwprops::Relations r =
        hwprops::relations(s.t, s.v_liquid, eos::free_energy(s.t, s.v_liquid));
    EXPECT_NEAR(r.state.U, 0.0, 1e-7);
    EXPECT_NEAR(r.state.S, 0.0, 1e-10);
  }
  // The ends of the line: below the triple point and above the critical point no states, and
  // the pressures beyond its ends are refused by name.
  EXPECT_EQ(eos::saturation_at_temperature(0.0).status, SaturationStatus::below_triple_point);
  EXPECT_EQ(eos::saturation_at_temperature(374.0).status, SaturationStatus::above_critical);
  EXPECT_EQ(eos::saturation_at_temperature(std::nan("")).status, SaturationStatus::invalid_input);
  EXPECT_EQ(eos::saturation_at_pressure(611.0).status, SaturationStatus::below_triple_point);
  EXPECT_EQ(eos::saturation_at_pressure(22.1e6).status, SaturationStatus::above_critical);
  EXPECT_EQ(eos::saturation_at_pressure(-1.0).status, SaturationStatus::invalid_input);
  // The normal boiling point, 373.1243 K in the supplementary release.
  const SaturatedStates b = eos::saturation_at_pressure(101325.0);
  ASSERT_EQ(b.status, SaturationStatus::ok);
  EXPECT_NEAR(b.t + eos::kTZero, 373.1243, 5e-5);
}

// ---------------------------------------------------------------------------------------------
// The critical point.

// The equation's pressure at the published Tc and rhoc is pc (22.064000000002 MPa in 40 digits),
// and its dp/drho there, R T (1 + 2 delta phir_d + delta^2 phir_dd), is zero to the rounding of
// terms of order one: the published constants are the equation's own critical point. The
// residual part's derivatives there are the limits of the non-analytic terms (the 40-digit
// evaluation approaches them along both isochore and isotherm: phir_d = -0.770559029546640,
// phir_dd = 0.5411180590933003, phir_t = -3.054381456439409, phir_dt = -1.569282734675449), and
// phir_tt is -infinity.
TEST(Iapws95Critical, ThePublishedPointIsTheEquations) {
  const hwprops::CriticalPoint cp = eos::critical_point();
  EXPECT_EQ(cp.t + eos::kTZero, eos::kTc);
  EXPECT_EQ(1.0 / cp.v, eos::kRhoc);
  EXPECT_NEAR(cp.p, eos::kPc, 1e-4);

  const eos::Reduced r = eos::residual(1.0, 1.0);
  EXPECT_NEAR(r.phi_d, -0.770559029546640, 1e-14);
  EXPECT_NEAR(r.phi_dd, 0.5411180590933003, 1e-14);
  EXPECT_NEAR(r.phi_t, -3.054381456439409, 1e-14);
  EXPECT_NEAR(r.phi_dt, -1.569282734675449, 1e-14);
  EXPECT_TRUE(std::isfinite(r.phi));
  EXPECT_EQ(r.phi_tt, -std::numeric_limits<double>::infinity());
  EXPECT_NEAR(1.0 + 2.0 * r.phi_d + r.phi_dd, 0.0, 1e-13);

  const FreeEnergy z = eos::free_energy(cp.t, cp.v);
  EXPECT_EQ(z.Z11, -std::numeric_limits<double>::infinity());
  for (double x : {z.Z, z.Z1, z.Z2, z.Z12, z.Z22}) EXPECT_TRUE(std::isfinite(x));
  // The critical inflection: p rises through the point along the isotherm, dp/drho > 0 on both
  // sides, and above Tc the isochore's dp/drho grows from zero.
  for (double d : {1e-3, 1e-6}) {
    EXPECT_GT(eos::free_energy(cp.t, cp.v * (1 + d)).Z22, 0.0) << d;
    EXPECT_GT(eos::free_energy(cp.t, cp.v * (1 - d)).Z22, 0.0) << d;
  }
  // The inflection is at rhoc: on the critical isotherm p - pc is odd in rho - rhoc to 1 % (it
  // goes about as the cube), so d2p/drho2 = 0 there as well.
  for (double e : {1e-1, 1e-2, 1e-3}) {
    const double above = -eos::free_energy(cp.t, 1.0 / (eos::kRhoc * (1 + e))).Z2 - cp.p;
    const double below = -eos::free_energy(cp.t, 1.0 / (eos::kRhoc * (1 - e))).Z2 - cp.p;
    EXPECT_GT(above, 0.0) << e;
    EXPECT_NEAR(-below / above, 1.0, 0.01) << e;
  }
  double last = 0.0;
  for (double d : {1e-8, 1e-6, 1e-4, 1e-2}) {
    const double Z22 = eos::free_energy(cp.t + d * eos::kTc, cp.v).Z22;
    EXPECT_GT(Z22, last) << d;
    last = Z22;
  }
}

// Towards the critical point along the critical isochore and the critical isotherm: cv grows
// without bound, the speed of sound falls towards zero, and no value is NaN (below Tc too, where
// the isochore runs through the dome's artefact piece and cv has no trend). On the isochore from
// above, the 40-digit evaluation gives cv = 4.2482, 6.6298, 10.1506, 24.9322 kJ/(kg K) and
// w = 336.6639, 259.3848, 209.5992, 133.7387 m/s at T/Tc - 1 = 1e-2, 1e-4, 1e-6, 1e-8.
TEST(Iapws95Critical, HeatCapacityGrowsAndSoundSlowsApproachingIt) {
  const double tc = eos::kTc - eos::kTZero;
  const double vc = 1.0 / eos::kRhoc;
  struct Approach {
    double T_rel, cv, w;
  };
  const Approach isochore[] = {{1e-2, 4.2482, 336.6639},
                               {1e-4, 6.6298, 259.3848},
                               {1e-6, 10.1506, 209.5992},
                               {1e-8, 24.9322, 133.7387}};
  for (const Approach& a : isochore) {
    const double t = tc + a.T_rel * eos::kTc;
    const hwprops::Relations r = hwprops::relations(t, vc, eos::free_energy(t, vc));
    EXPECT_NEAR(r.derivatives.CV / 1e3, a.cv, 5e-5) << a.T_rel;
    EXPECT_NEAR(r.derivatives.ACVEL, a.w, 5e-4) << a.T_rel;
  }
  // The single-phase paths to a billionth: monotonic and finite; the isochore below Tc finite.
  const struct Path {
    const char* name;
    double dt, dv;  // direction: t = tc + dt eps Tc, v = vc (1 + dv eps)
  } paths[] = {{"isochore above", 1, 0}, {"isochore below", -1, 0},
               {"isotherm denser", 0, -1}, {"isotherm lighter", 0, 1}};
  for (const Path& p : paths) {
    double last_cv = 0.0, last_w = std::numeric_limits<double>::infinity();
    for (double eps = 1e-2; eps >= 1e-9; eps /= 10) {
      const double t = tc + p.dt * eps * eos::kTc;
      const double v = vc * (1 + p.dv * eps);
      const FreeEnergy z = eos::free_energy(t, v);
      for (double x : {z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22}) {
        ASSERT_TRUE(std::isfinite(x)) << p.name << " " << eps;
      }
      if (p.dt < 0) continue;
      const hwprops::Relations r = hwprops::relations(t, v, z);
      EXPECT_GT(r.derivatives.CV, last_cv) << p.name << " " << eps;
      EXPECT_LT(r.derivatives.ACVEL, last_w) << p.name << " " << eps;
      last_cv = r.derivatives.CV;
      last_w = r.derivatives.ACVEL;
    }
  }
}

// The saturation line closes on the critical point: the densities approach rhoc from both
// sides and the pressure pc, continuously through the switch to the square-root law 1e-4 K
// below Tc, and at Tc both phases are the critical point.
TEST(Iapws95Critical, SaturationClosesOnIt) {
  // The dome's centre (rho' + rho'')/2 closes on rhoc too, within a hundredth of its half-width.
  for (double d : {1e-2, 1e-3, 1e-4}) {
    const SaturatedStates s = eos::saturation_at_temperature(eos::kTc - d - eos::kTZero);
    const double centre = 0.5 * (1.0 / s.v_liquid + 1.0 / s.v_vapour);
    const double half_width = 0.5 * (1.0 / s.v_liquid - 1.0 / s.v_vapour);
    EXPECT_LT(std::fabs(centre - eos::kRhoc), 0.01 * half_width) << d;
  }
  double last_l = 1e9, last_v = 0.0, last_p = 0.0;
  for (double d : {1.0, 0.1, 1e-2, 1e-3, 1.0001e-4, 0.9999e-4, 1e-5, 1e-7, 1e-9}) {
    const SaturatedStates s = eos::saturation_at_temperature(eos::kTc - d - eos::kTZero);
    ASSERT_EQ(s.status, SaturationStatus::ok) << d;
    const double rl = 1.0 / s.v_liquid, rv = 1.0 / s.v_vapour;
    EXPECT_LT(rl, last_l) << d;
    EXPECT_GT(rv, last_v) << d;
    EXPECT_GT(rl, eos::kRhoc) << d;
    EXPECT_LT(rv, eos::kRhoc) << d;
    EXPECT_GT(s.p, last_p) << d;
    EXPECT_LT(s.p, eos::kPc) << d;
    last_l = rl;
    last_v = rv;
    last_p = s.p;
  }
  // The switch: the two sides of it agree to the law's step.
  const SaturatedStates a = eos::saturation_at_temperature(eos::kTc - 1.000001e-4 - eos::kTZero);
  const SaturatedStates b = eos::saturation_at_temperature(eos::kTc - 0.999999e-4 - eos::kTZero);
  EXPECT_NEAR(1.0 / a.v_liquid, 1.0 / b.v_liquid, 1e-4);
  EXPECT_NEAR(a.p, b.p, 1.0);
  const SaturatedStates c = eos::saturation_at_temperature(eos::kTc - eos::kTZero);
  ASSERT_EQ(c.status, SaturationStatus::ok);
  EXPECT_EQ(c.v_liquid, c.v_vapour);
  EXPECT_EQ(c.p, eos::critical_point().p);
  EXPECT_EQ(eos::saturation_at_pressure(eos::critical_point().p).v_liquid, c.v_liquid);
  // From the pressure, up to a part in 1e12 below pc: the states of their own pressure, at
  // temperatures closing on Tc in proportion to pc - p (the line's slope dp/dT is finite there),
  // through the switch to the square-root law at 1e-4 K.
  double slope = 0.0;
  for (double f : {1e-2, 1e-4, 1e-6, 1e-8, 1e-10, 1e-12}) {
    const double p = eos::critical_point().p * (1 - f);
    const SaturatedStates s = eos::saturation_at_pressure(p);
    ASSERT_EQ(s.status, SaturationStatus::ok) << f;
    EXPECT_NEAR(s.p / p, 1.0, 1e-13) << f;
    const double ratio = f / (eos::kTc - (s.t + eos::kTZero));
    if (slope == 0.0) slope = ratio;
    EXPECT_NEAR(ratio / slope, 1.0, 0.05) << f;
  }
}

// ---------------------------------------------------------------------------------------------
// Consistency: each analytic derivative against central differences of the function below it.

struct State {
  const char* name;
  double t, v;
};
// Liquid near the triple point, compressed liquid at 1 GPa, vapour, a dilute gas, near the
// critical point on both sides of delta = 1, and hot dense fluid at the upper temperature limit.
constexpr State kStates[] = {
    {"Liquid5C", 5.0, 1.0 / 1000.0},         {"Compressed", 25.0, 1.0 / 1285.0},
    {"Vapour150C", 150.0, 1.0 / 2.5},        {"DiluteGas", 400.0, 1000.0},
    {"NearCriticalDense", 372.0, 1.0 / 340.0}, {"NearCriticalLight", 376.0, 1.0 / 300.0},
    {"Hot", 999.85, 1.0 / 700.0}};

TEST(Iapws95Consistency, FreeEnergyDerivativesAgainstDifferences) {
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const FreeEnergy z = eos::free_energy(s.t, s.v);
    const double ht = 1e-3;
    const double hv = 3e-6 * s.v;
    const FreeEnergy tp = eos::free_energy(s.t + ht, s.v);
    const FreeEnergy tm = eos::free_energy(s.t - ht, s.v);
    const FreeEnergy vp = eos::free_energy(s.t, s.v + hv);
    const FreeEnergy vm = eos::free_energy(s.t, s.v - hv);
    auto near = [](double numeric, double analytic, double scale, double tolerance = 1e-7,
                   double rounding = 0.0) {
      EXPECT_NEAR(numeric, analytic, tolerance * scale + rounding) << "analytic " << analytic;
    };
    // Z is R T times terms of up to about 30 in size: their rounding over the step in v bounds
    // what the difference can tell of Z2 (in the liquid, 0.3 Pa of a Z2 of 1.7e5 Pa).
    const double RT = eos::kR * (s.t + eos::kTZero);
    near((tp.Z - tm.Z) / (2 * ht), z.Z1, std::fabs(z.Z1) + std::fabs(z.Z) / 300.0);
    near((vp.Z - vm.Z) / (2 * hv), z.Z2, std::fabs(z.Z2) + std::fabs(z.Z) / s.v, 1e-7,
         4e-16 * 30.0 * RT / (2 * hv));
    near((tp.Z1 - tm.Z1) / (2 * ht), z.Z11, std::fabs(z.Z11), 1e-6);
    near((vp.Z2 - vm.Z2) / (2 * hv), z.Z22, std::fabs(z.Z22) + std::fabs(z.Z2) / s.v, 1e-6);
    near((vp.Z1 - vm.Z1) / (2 * hv), z.Z12, std::fabs(z.Z12) + std::fabs(z.Z1) / s.v, 1e-6);
    near((tp.Z2 - tm.Z2) / (2 * ht), z.Z12, std::fabs(z.Z12), 1e-6);
  }
}

// The reduced parts, with the points on the critical isochore delta = 1 and on tau = 1, where the
// non-analytic terms take their 0/0 limits: the values there must be the limits of their
// neighbours, and the derivatives those of the differences across.
TEST(Iapws95Consistency, ReducedDerivativesAgainstDifferences) {
  struct Point {
    double tau, delta;
  };
  std::vector<Point> points;
  for (const State& s : kStates) points.push_back({eos::kTc / (s.t + eos::kTZero),
                                                    1.0 / (s.v * eos::kRhoc)});
  points.push_back({1.02, 1.0});    // critical isochore, below Tc
  points.push_back({0.98, 1.0});    // critical isochore, above Tc
  points.push_back({1.0, 1.3});     // critical isotherm (theta = 0.006 there: the steps of
  points.push_back({1.0, 0.7});     // 1e-6 in tau resolve phi_tt)
  points.push_back({1.005, 1.002});  // near the point, inside the non-analytic terms' reach
  for (const Point& pt : points) {
    SCOPED_TRACE(testing::Message() << "tau " << pt.tau << ", delta " << pt.delta);
    const double h = 1e-6;
    for (auto part : {&eos::ideal, &eos::residual}) {
      const double hd = part == &eos::ideal ? pt.delta * h : std::max(pt.delta * h, 1e-6);
      const eos::Reduced r = part(pt.tau, pt.delta);
      const eos::Reduced tp = part(pt.tau + h, pt.delta), tm = part(pt.tau - h, pt.delta);
      const eos::Reduced dp = part(pt.tau, pt.delta + hd), dm = part(pt.tau, pt.delta - hd);
      const double scale = 1.0 + std::fabs(r.phi);
      EXPECT_NEAR((tp.phi - tm.phi) / (2 * h), r.phi_t, 1e-7 * scale);
      EXPECT_NEAR((dp.phi - dm.phi) / (2 * hd), r.phi_d, 1e-7 * (scale + std::fabs(r.phi_d)));
      EXPECT_NEAR((tp.phi_t - tm.phi_t) / (2 * h), r.phi_tt, 1e-6 * (1 + std::fabs(r.phi_tt)));
      EXPECT_NEAR((dp.phi_d - dm.phi_d) / (2 * hd), r.phi_dd, 1e-6 * (1 + std::fabs(r.phi_dd)));
      EXPECT_NEAR((dp.phi_t - dm.phi_t) / (2 * hd), r.phi_dt, 1e-6 * (1 + std::fabs(r.phi_dt)));
      EXPECT_NEAR((tp.phi_d - tm.phi_d) / (2 * h), r.phi_dt, 1e-6 * (1 + std::fabs(r.phi_dt)));
      // The value at the point is the mean of its neighbours across it, to second order.
      EXPECT_NEAR(0.5 * (dp.phi_dd + dm.phi_dd), r.phi_dd, 1e-6 * (1 + std::fabs(r.phi_dd)));
      EXPECT_NEAR(0.5 * (tp.phi_tt + tm.phi_tt), r.phi_tt, 1e-6 * (1 + std::fabs(r.phi_tt)));
    }
  }
}

TEST(Iapws95FreeEnergy, UndefinedStatesAreNaN) {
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
// the ideal gas. And no value of the range is NaN or infinite: a grid over 273.16 .. 1273 K and
// 1e-6 .. 1300 kg/m3, inside the dome included.
TEST(Iapws95FreeEnergy, FiniteOverTheRangeAndTheDiluteLimit) {
  const eos::Reduced r = eos::residual(1.2, 0.0);
  for (double x : {r.phi, r.phi_d, r.phi_t, r.phi_dd, r.phi_tt, r.phi_dt}) {
    EXPECT_TRUE(std::isfinite(x));
  }
  EXPECT_EQ(r.phi, 0.0);
  const FreeEnergy dilute = eos::free_energy(500.0, 1e6);
  EXPECT_NEAR(-dilute.Z2 * 1e6 / (eos::kR * (500.0 + eos::kTZero)), 1.0, 1e-8);
  int bad = 0;
  for (double T = 273.16; T <= 1273.0; T += 12.5) {
    for (double rho = 1e-6; rho < 1300.0; rho *= 1.37) {
      const FreeEnergy z = eos::free_energy(T - eos::kTZero, 1.0 / rho);
      for (double x : {z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22}) bad += std::isfinite(x) ? 0 : 1;
    }
  }
  EXPECT_EQ(bad, 0);
}

// The kept parts of the last temperature change no bit: a state evaluated after another at the
// same temperature, after one at another temperature, and on a fresh thread agree exactly.
TEST(Iapws95FreeEnergy, KeptTemperaturePartsChangeNoBit) {
  const double t = 150.0, v = 0.4;
  (void)eos::free_energy(20.0, 0.001);
  const FreeEnergy fresh = eos::free_energy(t, v);
  (void)eos::free_energy(t, 0.001);
  const FreeEnergy kept = eos::free_energy(t, v);
  EXPECT_EQ(std::memcmp(&fresh, &kept, sizeof fresh), 0);
}

// ---------------------------------------------------------------------------------------------
// The isotherms' branches and the root check.

// The spinodals are the first unstable densities inwards from the saturated states: a scan
// every 1e-4 of the dome's width finds dP/drho > 0 from the saturated state to the spinodal and
// < 0 just beyond it, at temperatures with the artefact piece inside the dome and without.
TEST(Iapws95Branches, SpinodalsAreTheBranchEnds) {
  for (double T : {273.16, 300.0, 400.0, 520.0, 600.0, 640.0, 646.0}) {
    SCOPED_TRACE(T);
    const double t = celsius(T);
    const SaturatedStates s = eos::saturation_at_temperature(t);
    const hwprops::Spinodals sp = eos::spinodals_at_temperature(t);
    ASSERT_TRUE(sp.ok);
    const double rl = 1.0 / s.v_liquid, rv = 1.0 / s.v_vapour;
    const double ls = 1.0 / sp.v_liquid, vs = 1.0 / sp.v_vapour;
    ASSERT_LT(vs, ls);
    const double step = 1e-4 * (rl - rv);
    for (double rho = rl; rho > ls; rho -= step) {
      ASSERT_GT(eos::free_energy(t, 1.0 / rho).Z22, 0.0) << rho;
    }
    for (double rho = rv; rho < vs; rho += step) {
      ASSERT_GT(eos::free_energy(t, 1.0 / rho).Z22, 0.0) << rho;
    }
    EXPECT_LE(eos::free_energy(t, 1.0 / (ls * (1 - 1e-9))).Z22, 0.0);
    EXPECT_LE(eos::free_energy(t, 1.0 / (vs * (1 + 1e-9))).Z22, 0.0);
    // The spinodal pressures: the liquid's below, the vapour's above saturation.
    EXPECT_LT(sp.p_liquid, s.p);
    EXPECT_GT(sp.p_vapour, s.p);
  }
  EXPECT_FALSE(eos::spinodals_at_temperature(celsius(eos::kTc)).ok);
  EXPECT_FALSE(eos::spinodals_at_temperature(-1.0).ok);
}

TEST(Iapws95Branches, RootVerdicts) {
  using hwprops::PhaseDemand;
  using hwprops::RootVerdict;
  struct Case {
    const char* name;
    double t, rho;
    PhaseDemand demand;
    RootVerdict verdict;
  };
  const Case cases[] = {
      {"liquid", 25.0, 997.1, PhaseDemand::stable, RootVerdict::valid},
      {"compressed", 25.0, 1250.0, PhaseDemand::stable, RootVerdict::valid},
      {"vapour", 150.0, 0.5, PhaseDemand::stable, RootVerdict::valid},
      {"supercritical", 500.0, 300.0, PhaseDemand::stable, RootVerdict::valid},
      {"at the critical point", eos::kTc - eos::kTZero, eos::kRhoc, PhaseDemand::stable,
       RootVerdict::valid},
      // Superheated liquid and subcooled vapour at 100 deg C (saturated 958.35 and 0.5975):
      {"superheated liquid", 100.0, 955.0, PhaseDemand::stable, RootVerdict::metastable},
      {"superheated liquid forced", 100.0, 955.0, PhaseDemand::liquid, RootVerdict::valid},
      {"superheated liquid as vapour", 100.0, 955.0, PhaseDemand::vapour,
       RootVerdict::wrong_branch},
      {"subcooled vapour forced", 100.0, 0.62, PhaseDemand::vapour, RootVerdict::valid},
      {"subcooled vapour", 100.0, 0.62, PhaseDemand::stable, RootVerdict::metastable},
      // Inside the dome at 27 deg C: the unstable loop and the stable artefact piece.
      {"unstable loop", 26.85, 200.0, PhaseDemand::liquid, RootVerdict::unstable},
      {"artefact piece", 26.85, 330.0, PhaseDemand::stable, RootVerdict::artefact},
  };
  for (const Case& c : cases) {
    const FreeEnergy z = eos::free_energy(c.t, 1.0 / c.rho);
    EXPECT_EQ(hwprops::flash::Iapws95Equation::check(c.t, 1.0 / c.rho, z, c.demand), c.verdict)
        << c.name;
  }
  const FreeEnergy nan_z = eos::free_energy(std::nan(""), 1.0);
  EXPECT_EQ(eos::check_root(std::nan(""), 1.0, nan_z, PhaseDemand::stable),
            RootVerdict::undefined);
}

// The whole line, every 0.05 K from the triple point to within 0.05 K of Tc: every solve
// converges, the pressure rises with the temperature, the two phases' Gibbs energies agree to
// 1e-13 of R T, and each isotherm has its two spinodals.
TEST(Iapws95Branches, SaturationAndSpinodalsAlongTheWholeLine) {
  double last_p = 0.0;
  int k = 0;
  for (double T = 273.16; T < eos::kTc; T += 0.05, ++k) {
    const double t = celsius(T);
    const SaturatedStates s = eos::saturation_at_temperature(t);
    ASSERT_EQ(s.status, SaturationStatus::ok) << T;
    EXPECT_GT(s.p, last_p) << T;
    last_p = s.p;
    const double gl = eos::free_energy(t, s.v_liquid).Z + s.p * s.v_liquid;
    const double gv = eos::free_energy(t, s.v_vapour).Z + s.p * s.v_vapour;
    EXPECT_NEAR((gl - gv) / (eos::kR * T), 0.0, 1e-13) << T;
    if (k % 20 == 0) {
      EXPECT_TRUE(eos::spinodals_at_temperature(t).ok) << T;
    }
  }
}

// Up to 1 K below Tc the ancillary equations are within a fifth of the screen's margins of the
// equation's own saturation (1 % in density, 0.1 % in pressure; the largest differences are
// 0.18 % in density near 645 K and 7e-5 in pressure near 285 K), so the screen in place() never
// puts a state on the wrong side. A scan every 0.5 K.
TEST(Iapws95Branches, AncillaryEquationsWithinTheScreensMargin) {
  for (double T = 273.16; T < eos::kTc - 1.0; T += 0.5) {
    const SaturatedStates s = eos::saturation_at_temperature(celsius(T));
    ASSERT_EQ(s.status, SaturationStatus::ok) << T;
    const eos::AncillarySaturation a = eos::ancillary_saturation(celsius(T));
    EXPECT_NEAR(a.liquid * s.v_liquid, 1.0, 2e-3) << T;
    EXPECT_NEAR(a.vapour * s.v_vapour, 1.0, 2e-3) << T;
    EXPECT_NEAR(a.pressure / s.p, 1.0, 1e-4) << T;
  }
}

}  // namespace
