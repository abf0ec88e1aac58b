// Phase behaviour of the 2017 equation: the shape of its isotherms (one unstable loop below the
// critical temperature, none above, no artefact branch), its own saturation (equal pressure and
// Gibbs energy along the whole line, continuous into the critical point, inverse by pressure), and
// the melting and sublimation curves with their published check values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "iapws2017/iapws2017.h"

namespace {

namespace eos = hwprops::iapws2017;
using hwprops::SaturatedStates;
using hwprops::SaturationStatus;

double celsius(double T) {
  return T - hwprops::kKelvinOffset;
}

// Densities (kg/m3) at which dP/dv changes sign on the isotherm T (K), scanning from the dilute
// gas (1e-4 kg/m3, geometric steps of 1 %, then steps of 0.25 kg/m3) up to 1600 kg/m3, denser
// than the liquid at 1200 MPa anywhere in the range.
std::vector<double> sign_changes(double T) {
  std::vector<double> changes;
  const double t = celsius(T);
  double rho = 1e-4;
  bool stable = eos::free_energy(t, 1.0 / rho).Z22 > 0.0;
  while (rho < 1600.0) {
    rho = std::min(rho * 1.01, rho + 0.25);
    const bool now = eos::free_energy(t, 1.0 / rho).Z22 > 0.0;
    if (now != stable) changes.push_back(rho);
    stable = now;
  }
  return changes;
}

// What the scan of the isotherms finds (and iapws2017_saturation.cpp describes): from the triple
// point to 559.7 K and from 583.5 K to 639.6 K a mechanically stable piece inside the dome
// (four sign changes), between them and up to Tc the plain loop (two), above Tc none, and no
// pressure maximum of the compressed liquid. From the triple point to 537.5 K and from 592 to
// 636.5 K the stable piece spans the saturation pressure: p(v) = p_sat has a third, spurious root.
TEST(Iapws2017Isotherms, ShapeBelowAndAboveCritical) {
  auto expect_shape = [](double T, std::size_t n, bool spans = false) {
    const std::vector<double> c = sign_changes(T);
    ASSERT_EQ(c.size(), n) << T << " K";
    const SaturatedStates s = eos::saturation_at_temperature(celsius(T));
    ASSERT_EQ(s.status, SaturationStatus::ok);
    // The solved phases lie on the physical branches, outside every unstable loop.
    EXPECT_LT(1.0 / s.v_vapour, c.front()) << T << " K";
    EXPECT_GT(1.0 / s.v_liquid, c.back()) << T << " K";
    // The spinodals are the outermost sign changes, each within one scan step.
    const hwprops::Spinodals sp = eos::spinodals_at_temperature(celsius(T));
    ASSERT_TRUE(sp.ok) << T << " K";
    EXPECT_NEAR(1.0 / sp.v_vapour, c.front(), 0.011 * c.front()) << T << " K";
    EXPECT_LE(1.0 / sp.v_vapour, c.front()) << T << " K";
    EXPECT_NEAR(1.0 / sp.v_liquid, c.back(), 0.26) << T << " K";
    EXPECT_GE(1.0 / sp.v_liquid, c.back() - 0.25) << T << " K";
    EXPECT_GT(sp.p_vapour, s.p) << T << " K";
    EXPECT_LT(sp.p_liquid, s.p) << T << " K";
    if (spans) {
      // The stable piece inside the dome reaches above and below the saturation pressure.
      const double t = celsius(T);
      const double p_low = -eos::free_energy(t, 1.0 / c[1]).Z2;
      const double p_high = -eos::free_energy(t, 1.0 / c[2]).Z2;
      EXPECT_LT(p_low, s.p) << T << " K";
      EXPECT_GT(p_high, s.p) << T << " K";
    }
  };
  for (double T = eos::kTriplePointT; T < 558.0; T += 9.0) expect_shape(T, 4, T < 536.0);
  for (double T : {561.0, 570.0, 582.0}) expect_shape(T, 2);
  for (double T = 585.0; T < 638.5; T += 4.0) expect_shape(T, 4, T > 593.0 && T < 635.0);
  for (double T : {640.5, 643.0, 643.8}) expect_shape(T, 2);
  for (double T = eos::kTc + 0.01; T <= eos::kTmax + 50.0; T += 23.0) {
    EXPECT_TRUE(sign_changes(T).empty()) << T << " K";
  }
  EXPECT_FALSE(eos::spinodals_at_temperature(celsius(eos::kTc)).ok);
  EXPECT_FALSE(eos::spinodals_at_temperature(400.0).ok);
}

double gibbs(double t, double v) {
  const hwprops::FreeEnergy z = eos::free_energy(t, v);
  return z.Z - z.Z2 * v;
}

// Along the whole line both phases have the given pressure and the same Gibbs energy, the liquid
// denser than the vapour, and the pressure rises with temperature.
TEST(Iapws2017Saturation, EqualPressureAndGibbsEnergyAlongTheLine) {
  double last_p = 0.0;
  for (double T = eos::kTriplePointT; T < eos::kTc; T += 0.731) {
    const SaturatedStates s = eos::saturation_at_temperature(celsius(T));
    ASSERT_EQ(s.status, SaturationStatus::ok) << T;
    const double pl = -eos::free_energy(s.t, s.v_liquid).Z2;
    const double pv = -eos::free_energy(s.t, s.v_vapour).Z2;
    // The liquid's pressure is a small difference of large terms near the triple point
    // (1 + delta phir_d = 5e-6, each of the 24 terms of phir_d near 1): its rounding there is
    // about 1e-8 of the pressure.
    EXPECT_NEAR(pl / s.p, 1.0, 5e-8) << T;
    EXPECT_NEAR(pv / s.p, 1.0, 1e-12) << T;
    const double g_scale = eos::kR * T;
    EXPECT_NEAR(gibbs(s.t, s.v_liquid), gibbs(s.t, s.v_vapour), 1e-11 * g_scale) << T;
    EXPECT_LT(s.v_liquid, s.v_vapour) << T;
    EXPECT_GT(s.p, last_p) << T;
    EXPECT_GT(s.dpdt, 0.0) << T;
    last_p = s.p;
  }
}

// Into the critical point: the densities close monotonically and continuously, also across the
// switch to the square-root law 1e-4 K below Tc, and end on the critical point.
TEST(Iapws2017Saturation, ClosesContinuouslyAtTheCriticalPoint) {
  const double tc = celsius(eos::kTc);
  double last_gap = std::numeric_limits<double>::infinity();
  double last_p = 0.0;
  for (double dT : {0.1, 0.01, 1e-3, 2e-4, 1.0001e-4, 0.9999e-4, 5e-5, 1e-6, 1e-8}) {
    const SaturatedStates s = eos::saturation_at_temperature(tc - dT);
    ASSERT_EQ(s.status, SaturationStatus::ok) << dT;
    const double gap = 1.0 / s.v_liquid - 1.0 / s.v_vapour;
    EXPECT_GT(gap, 0.0) << dT;
    EXPECT_LT(gap, last_gap) << dT;
    EXPECT_GT(s.p, last_p) << dT;
    // The equation's dome: (rho' - rho'') / (2 rhoc) = 0.42 sqrt(Tc - T) within 2 % up to 1e-3 K.
    if (dT <= 1e-3) {
      EXPECT_NEAR(gap / (2.0 * eos::kRhoc) / (0.42 * std::sqrt(dT)), 1.0, 0.02);
    }
    last_gap = gap;
    last_p = s.p;
  }
  // Across the switch the states move by what 2e-8 K moves them, not by a step.
  const SaturatedStates a = eos::saturation_at_temperature(tc - 1.0001e-4);
  const SaturatedStates b = eos::saturation_at_temperature(tc - 0.9999e-4);
  EXPECT_NEAR(a.p, b.p, 0.01);
  EXPECT_NEAR(a.v_liquid / b.v_liquid, 1.0, 2e-5);
  EXPECT_NEAR(a.v_vapour / b.v_vapour, 1.0, 2e-5);

  const SaturatedStates c = eos::saturation_at_temperature(tc);
  ASSERT_EQ(c.status, SaturationStatus::ok);
  EXPECT_DOUBLE_EQ(c.v_liquid, 1.0 / eos::kRhoc);
  EXPECT_DOUBLE_EQ(c.v_vapour, 1.0 / eos::kRhoc);
  EXPECT_DOUBLE_EQ(c.p, eos::critical_point().p);
}

TEST(Iapws2017Saturation, ByPressureInvertsByTemperature) {
  for (double T :
       {eos::kTriplePointT + 0.01, 300.0, 374.549, 500.0, 600.0, 640.0, 643.8, eos::kTc - 5e-5}) {
    const SaturatedStates s = eos::saturation_at_temperature(celsius(T));
    ASSERT_EQ(s.status, SaturationStatus::ok);
    const SaturatedStates q = eos::saturation_at_pressure(s.p);
    ASSERT_EQ(q.status, SaturationStatus::ok) << T;
    EXPECT_NEAR(q.t, s.t, 1e-8 * T) << T;
    EXPECT_NEAR(q.p / s.p, 1.0, 1e-12) << T;
  }
  // The normal boiling point of the equation (derived value of the data, 374.549 K).
  EXPECT_NEAR(eos::saturation_at_pressure(101325.0).t + hwprops::kKelvinOffset, 374.549, 5e-4);
}

TEST(Iapws2017Saturation, OutsideTheLine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(eos::saturation_at_temperature(3.8).status, SaturationStatus::below_triple_point);
  EXPECT_EQ(eos::saturation_at_temperature(371.0).status, SaturationStatus::above_critical);
  EXPECT_EQ(eos::saturation_at_temperature(nan).status, SaturationStatus::invalid_input);
  EXPECT_EQ(eos::saturation_at_pressure(600.0).status, SaturationStatus::below_triple_point);
  EXPECT_EQ(eos::saturation_at_pressure(21.7e6).status, SaturationStatus::above_critical);
  EXPECT_EQ(eos::saturation_at_pressure(0.0).status, SaturationStatus::invalid_input);
  EXPECT_EQ(eos::saturation_at_pressure(nan).status, SaturationStatus::invalid_input);
  EXPECT_EQ(eos::saturation_at_pressure(eos::critical_point().p).status, SaturationStatus::ok);
}

// ---------------------------------------------------------------------------------------------
// Ice.

// The published check values (melting_sublimation.json), p in MPa to their printed digits.
TEST(Iapws2017Ice, CheckValues) {
  struct Case {
    eos::Ice ice;
    double T, p_MPa, half_unit;
  };
  const Case melting[] = {{eos::Ice::Ih, 270.0, 83.7888413, 5e-8},
                          {eos::Ice::III, 255.0, 236.470168, 5e-7},
                          {eos::Ice::V, 275.0, 619.526971, 5e-7},
                          {eos::Ice::VI, 300.0, 959.203594, 5e-7}};
  for (const Case& c : melting) {
    EXPECT_NEAR(eos::melting_pressure(c.ice, celsius(c.T)) / 1e6, c.p_MPa, c.half_unit) << c.T;
  }
  EXPECT_NEAR(eos::sublimation_pressure(celsius(245.0)) / 1e6, 3.27390934e-5, 5e-14);
  // The high-pressure curve picks the phase by temperature.
  EXPECT_EQ(eos::melting_pressure(celsius(300.0)),
            eos::melting_pressure(eos::Ice::VI, celsius(300.0)));
  EXPECT_EQ(eos::melting_pressure(celsius(270.0)),
            eos::melting_pressure(eos::Ice::V, celsius(270.0)));
  EXPECT_EQ(eos::melting_pressure(celsius(255.0)),
            eos::melting_pressure(eos::Ice::III, celsius(255.0)));
}

// The curves meet at their triple points: Ih and sublimation at the gas-liquid-Ih point, each
// pair of neighbouring melting curves at their shared temperature.
TEST(Iapws2017Ice, CurvesMeetAtTriplePoints) {
  const double tt = celsius(eos::kTriplePointT);
  EXPECT_NEAR(eos::melting_pressure(eos::Ice::Ih, tt), eos::kTriplePointP, 1e-9);
  EXPECT_NEAR(eos::sublimation_pressure(tt), eos::kTriplePointP, 1e-9);
  const struct {
    eos::Ice a, b;
    double T;
  } joints[] = {{eos::Ice::Ih, eos::Ice::III, 254.415},
                {eos::Ice::III, eos::Ice::V, 258.661},
                {eos::Ice::V, eos::Ice::VI, 275.748}};
  for (const auto& j : joints) {
    const double pa = eos::melting_pressure(j.a, celsius(j.T));
    const double pb = eos::melting_pressure(j.b, celsius(j.T));
    EXPECT_NEAR(pa / pb, 1.0, 2e-3) << j.T;
  }
  // Outside its range a curve gives NaN.
  EXPECT_TRUE(std::isnan(eos::melting_pressure(eos::Ice::Ih, 5.0)));
  EXPECT_TRUE(std::isnan(eos::melting_pressure(eos::Ice::VI, 50.0)));
  EXPECT_TRUE(std::isnan(eos::melting_pressure(50.0)));
  EXPECT_TRUE(std::isnan(eos::sublimation_pressure(-70.0)));
  EXPECT_TRUE(std::isnan(eos::sublimation_pressure(5.0)));
}

TEST(Iapws2017Ice, SolidRegion) {
  const struct {
    double T_K, p_Pa;
    bool solid;
    const char* where;
  } cases[] = {
      {300.0, 1e5, false, "liquid"},
      {300.0, 950e6, false, "liquid just below the ice VI curve (959.2 MPa)"},
      {300.0, 970e6, true, "above the ice VI curve"},
      {320.0, 1200e6, false, "warmer than ice VI reaches within the range"},
      {275.0, 600e6, false, "liquid below the ice V curve (619.5 MPa)"},
      {275.0, 640e6, true, "ice V"},
      {275.0, 1e5, true, "ice Ih between sublimation and Ih melting"},
      {270.0, 90e6, false, "supercooled liquid above the Ih melting curve (83.8 MPa)"},
      {270.0, 80e6, true, "ice Ih below the Ih melting curve"},
      {245.0, 3e1, false, "vapour below the sublimation pressure (32.7 Pa)"},
      {245.0, 4e1, true, "ice above the sublimation pressure"},
      {245.0, 300e6, true, "colder than any liquid"},
      {200.0, 1.0, true, "below the sublimation curve's range"},
      {eos::kTriplePointT, 1e5, false, "liquid at the triple-point temperature"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eos::in_solid_region(celsius(c.T_K), c.p_Pa), c.solid) << c.where;
  }
}

}  // namespace
