// Phase equilibrium of the free energy: its critical point, saturated states, spinodals, the fitted
// saturation curve, the branch classifier and the branch roots.
//
// Expected figures come from outside the library: saturation figures computed from the same
// equation by another group (four digits), an independent program (tests/tools/phase_reference.py:
// the free energy from its coefficients, density derivatives by Taylor-series arithmetic, the
// two-phase condition by Newton's method on both densities at once), and the stable densities of
// the shared pressure-temperature grid, found there by a search over all roots of the isotherm.
#include <gtest/gtest.h>
#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>
#include "phase/saturation_curve.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hwprops::Branch;
using hwprops::classify;
using hwprops::CriticalPoint;
using hwprops::equation_critical_point;
using hwprops::free_energy;
using hwprops::kTriplePointTemperature;
using hwprops::SaturatedStates;
using hwprops::saturation_at_pressure;
using hwprops::saturation_at_temperature;
using hwprops::SaturationCurve;
using hwprops::SaturationStatus;
using hwprops::spinodals_at_temperature;
using hwprops::volume_on_branch;

double volume_of(double rho_g_cm3) {
  return 1.0 / (1000.0 * rho_g_cm3);
}
double pressure_at(double t, double v) {
  return -free_energy(t, v).Z2;
}
double gibbs_at(double t, double v) {
  const hwprops::FreeEnergy z = free_energy(t, v);
  return z.Z - z.Z2 * v;
}

const char* name_of(Branch b) {
  switch (b) {
    case Branch::liquid:
      return "liquid";
    case Branch::vapour:
      return "vapour";
    case Branch::supercritical:
      return "supercritical";
    case Branch::unstable:
      return "unstable";
    case Branch::artefact:
      return "artefact";
  }
  return "?";
}

// ---------------------------------------------------------------------------------------------
// Critical point.

TEST(CriticalPoint, MatchesTheIndependentProgram) {
  // phase_reference.py: t = 370.745234018104, v = 2.793286235415e-03, p = 21661371.7603429 Pa.
  const CriticalPoint cp = equation_critical_point();
  EXPECT_NEAR(cp.t, 370.745234018104, 1e-8);
  EXPECT_NEAR(cp.v / 2.793286235415e-03 - 1.0, 0.0, 1e-8);
  EXPECT_NEAR(cp.p / 21661371.7603429 - 1.0, 0.0, 1e-10);
  EXPECT_DOUBLE_EQ(cp.p, pressure_at(cp.t, cp.v));
}

TEST(CriticalPoint, IsWhereTheIsothermFlattensAndTurns) {
  const CriticalPoint cp = equation_critical_point();
  // dP/dv = -Z22 = 0: compared with the size of Z22 0.1 K above, at the same volume.
  const double scale = free_energy(cp.t + 0.1, cp.v).Z22;
  ASSERT_GT(scale, 0.0);
  EXPECT_LT(std::fabs(free_energy(cp.t, cp.v).Z22), 1e-6 * scale);
  // d2P/dv2 = 0: Z22 is stationary there along the isotherm. Its slope at the critical volume,
  // against the slope 1e-3 of the volume away: an error of 1e-6 in the volume would make the ratio
  // 1e-3, the difference quotient's own error keeps it below 1e-4.
  auto slope = [&cp](double v) {
    const double h = 1e-4 * v;
    return (free_energy(cp.t, v + h).Z22 - free_energy(cp.t, v - h).Z22) / (2 * h);
  };
  EXPECT_LT(std::fabs(slope(cp.v)), 1e-3 * std::fabs(slope(cp.v * (1 + 1e-3))));
  EXPECT_GT(free_energy(cp.t, cp.v * (1 - 1e-3)).Z22, 0.0);
  EXPECT_GT(free_energy(cp.t, cp.v * (1 + 1e-3)).Z22, 0.0);
  // 0.01 K lower the isotherm has its unstable stretch there; 0.01 K higher it has none.
  EXPECT_LT(free_energy(cp.t - 0.01, cp.v).Z22, 0.0);
  for (double f = 0.8; f <= 1.25; f += 0.005) {
    EXPECT_GT(free_energy(cp.t + 0.01, f * cp.v).Z22, 0.0) << f;
  }
}

// ---------------------------------------------------------------------------------------------
// Saturated states against figures from outside.

struct GivenSaturation {
  double t;
  double p, p_tolerance;  // the other group's figure, half a unit in its last digit
  double v_liquid, v_tolerance;
};

// Computed from the same equation by another group.
constexpr GivenSaturation kGiven[] = {
    {25, 2736.4, 0.05, 0.00090543, 0.000000005},
    {100, 96261, 0.5, 0.00094042, 0.000000005},
    {200, 1.5460e6, 50, 0.0010436, 0.00000005},
    {300, 8.6898e6, 50, 0.0012741, 0.00000005},
};

TEST(SaturationAtTemperature, AgreesWithTheOtherGroupsFigures) {
  for (const GivenSaturation& c : kGiven) {
    SCOPED_TRACE(c.t);
    const SaturatedStates s = saturation_at_temperature(c.t);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_NEAR(s.p, c.p, c.p_tolerance);
    EXPECT_NEAR(s.v_liquid, c.v_liquid, c.v_tolerance);
  }
}

struct ReferenceSaturation {
  double t, p, v_liquid, v_vapour;
};

// phase_reference.py, ten significant digits.
constexpr ReferenceSaturation kReference[] = {
    {3.82, 6.6103546477e+02, 9.0458954720e-04, 1.7384925003e+02},
    {25, 2.7363865078e+03, 9.0542833764e-04, 4.5170255227e+01},
    {100, 9.6261182895e+04, 9.4042169328e-04, 1.5850545607e+00},
    {200, 1.5460250953e+06, 1.0436060941e-03, 1.1486303707e-01},
    {300, 8.6898227032e+06, 1.2740850140e-03, 1.8991738973e-02},
    {350, 1.6815393976e+07, 1.6037215786e-03, 7.5063287729e-03},
    {370, 2.1462795639e+07, 2.3123611950e-03, 3.5403561704e-03},
};

TEST(SaturationAtTemperature, AgreesWithTheIndependentProgramToTenDigits) {
  for (const ReferenceSaturation& c : kReference) {
    SCOPED_TRACE(c.t);
    const SaturatedStates s = saturation_at_temperature(c.t);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_NEAR(s.p / c.p - 1.0, 0.0, 1e-10);
    EXPECT_NEAR(s.v_liquid / c.v_liquid - 1.0, 0.0, 1e-10);
    EXPECT_NEAR(s.v_vapour / c.v_vapour - 1.0, 0.0, 1e-10);
  }
}

// ---------------------------------------------------------------------------------------------
// Saturated states: the conditions they solve, across the whole line.

// From the triple point to within 2e-6 K of the critical point, through the temperature
// where the artefact piece inside the dome closes (282.23 deg C) and the one where the free
// energy's factor 1/(tau - 1.553) meets its zero (above the critical point, 370.765 deg C).
std::vector<double> line_temperatures() {
  const double tc = equation_critical_point().t;
  return {kTriplePointTemperature,
          10,
          50,
          150,
          250,
          282.2,
          282.3,
          330,
          360,
          370,
          370.7,
          tc - 1e-2,
          tc - 1e-4,
          tc - 2e-6};
}

TEST(SaturationAtTemperature, EqualPressureAndGibbsEnergyOnStableBranches) {
  for (double t : line_temperatures()) {
    SCOPED_TRACE(t);
    const SaturatedStates s = saturation_at_temperature(t);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_LT(s.v_liquid, s.v_vapour);
    // The liquid pressure carries a rounding of about 1e-5 Pa at liquid densities.
    EXPECT_NEAR(pressure_at(t, s.v_liquid), s.p, 1e-4 + 1e-12 * s.p);
    EXPECT_NEAR(pressure_at(t, s.v_vapour), s.p, 1e-4 + 1e-12 * s.p);
    // g itself is near 0 at the triple point (the reference state of the free energy); its
    // rounding follows the ideal-gas part of Z, about 1e6 J/kg, so about 1e-9 J/kg.
    EXPECT_NEAR(gibbs_at(t, s.v_vapour), gibbs_at(t, s.v_liquid), 1e-7);
    EXPECT_GT(free_energy(t, s.v_liquid).Z22, 0.0);
    EXPECT_GT(free_energy(t, s.v_vapour).Z22, 0.0);
    // g = h - T s in each phase, and the Clapeyron slope from the same fields.
    const double T = t + 273.15;
    EXPECT_NEAR(s.h_vapour - s.h_liquid, T * (s.s_vapour - s.s_liquid),
                1e-9 * std::fabs(s.h_vapour) + 1e-6);
    EXPECT_NEAR(s.u_liquid + s.p * s.v_liquid, s.h_liquid, 1e-9 * std::fabs(s.h_liquid) + 1e-6);
  }
}

TEST(SaturationAtTemperature, SlopeIsTheDerivativeOfTheLine) {
  for (double t : {25.0, 150.0, 300.0, 369.0}) {
    SCOPED_TRACE(t);
    const double h = 1e-3;
    const double numeric =
        (saturation_at_temperature(t + h).p - saturation_at_temperature(t - h).p) / (2 * h);
    EXPECT_NEAR(saturation_at_temperature(t).dpdt / numeric - 1.0, 0.0, 1e-7);
  }
}

TEST(SaturationAtTemperature, PhasesLieOutsideTheSpinodals) {
  for (double t : line_temperatures()) {
    SCOPED_TRACE(t);
    const SaturatedStates s = saturation_at_temperature(t);
    const hwprops::Spinodals sp = spinodals_at_temperature(t);
    ASSERT_TRUE(sp.ok);
    EXPECT_LE(s.v_liquid, sp.v_liquid);
    EXPECT_GE(s.v_vapour, sp.v_vapour);
    EXPECT_LE(sp.p_liquid, s.p);
    EXPECT_GE(sp.p_vapour, s.p);
  }
}

TEST(SaturationAtTemperature, LineIsMonotoneExceptTheLiquidsDensityMaximum) {
  // The pressure rises and the vapour volume falls all along the line; the liquid volume falls
  // from the triple point to the density maximum of heavy water (near 11 deg C) and rises above.
  const double tc = equation_critical_point().t;
  SaturatedStates prev = saturation_at_temperature(kTriplePointTemperature);
  double t_density_maximum = NAN;
  for (int i = 1; i <= 300; ++i) {
    const double u = i / 300.0;
    const double t =
        kTriplePointTemperature + (tc - kTriplePointTemperature) * (1 - (1 - u) * (1 - u));
    SCOPED_TRACE(t);
    const SaturatedStates s = saturation_at_temperature(t);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_GT(s.p, prev.p);
    EXPECT_LE(s.v_vapour, prev.v_vapour);
    EXPECT_GT(s.dpdt, 0.0);
    if (std::isnan(t_density_maximum)) {
      if (s.v_liquid > prev.v_liquid) {
        t_density_maximum = prev.t;
      }
    } else {
      EXPECT_GE(s.v_liquid, prev.v_liquid);
    }
    prev = s;
  }
  EXPECT_GT(t_density_maximum, 9.0);
  EXPECT_LT(t_density_maximum, 13.0);
}

TEST(SaturationAtTemperature, EndsOfTheLine) {
  const CriticalPoint cp = equation_critical_point();
  const SaturatedStates at_c = saturation_at_temperature(cp.t);
  ASSERT_EQ(at_c.status, SaturationStatus::ok);
  EXPECT_EQ(at_c.p, cp.p);
  EXPECT_EQ(at_c.v_liquid, cp.v);
  EXPECT_EQ(at_c.v_vapour, cp.v);
  // Within 1e-6 K of it both phases are the critical volume, the pressure on the line's tangent:
  // against the secant of two exact states further down, to 1e-3 Pa.
  const SaturatedStates a = saturation_at_temperature(cp.t - 2e-6);
  const SaturatedStates b = saturation_at_temperature(cp.t - 4e-6);
  const SaturatedStates inside = saturation_at_temperature(cp.t - 5e-7);
  ASSERT_EQ(inside.status, SaturationStatus::ok);
  EXPECT_EQ(inside.v_liquid, cp.v);
  EXPECT_EQ(inside.v_vapour, cp.v);
  EXPECT_NEAR(inside.p, a.p + (a.p - b.p) / 2e-6 * 1.5e-6, 1e-3);
  EXPECT_LT(a.v_liquid, a.v_vapour);

  struct Case {
    double t;
    SaturationStatus status;
  };
  const Case cases[] = {
      {kTriplePointTemperature, SaturationStatus::ok},
      {std::nextafter(kTriplePointTemperature, 0.0), SaturationStatus::below_triple_point},
      {-20, SaturationStatus::below_triple_point},
      {std::nextafter(cp.t, 400.0), SaturationStatus::above_critical},
      {500, SaturationStatus::above_critical},
      {NAN, SaturationStatus::invalid_input},
      {INFINITY, SaturationStatus::invalid_input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const SaturatedStates s = saturation_at_temperature(c.t);
    EXPECT_EQ(s.status, c.status);
    if (c.status != SaturationStatus::ok) {
      EXPECT_TRUE(std::isnan(s.p));
      EXPECT_TRUE(std::isnan(s.v_liquid));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Saturation at a given pressure.

TEST(SaturationAtPressure, InvertsSaturationAtTemperature) {
  const double tc = equation_critical_point().t;
  for (double t : {kTriplePointTemperature + 0.01, 25.0, 101.0, 250.0, 350.0, 370.0, tc - 1e-3}) {
    SCOPED_TRACE(t);
    const SaturatedStates forward = saturation_at_temperature(t);
    const SaturatedStates back = saturation_at_pressure(forward.p);
    ASSERT_EQ(back.status, SaturationStatus::ok);
    // The error in t is the pressure's rounding over the slope of the line.
    EXPECT_NEAR(back.t, t, 1e-9);
    EXPECT_NEAR(back.p / forward.p - 1.0, 0.0, 1e-12);
    EXPECT_NEAR(back.v_liquid / forward.v_liquid - 1.0, 0.0, 1e-7);
  }
}

TEST(SaturationAtPressure, RangeOfTheLine) {
  const CriticalPoint cp = equation_critical_point();
  const SaturatedStates triple = saturation_at_temperature(kTriplePointTemperature);
  struct Case {
    double p;
    SaturationStatus status;
  };
  const Case cases[] = {
      {triple.p, SaturationStatus::ok},
      {cp.p, SaturationStatus::ok},
      {0.999 * triple.p, SaturationStatus::below_triple_point},
      {std::nextafter(cp.p, 1e9), SaturationStatus::above_critical},
      {0.0, SaturationStatus::invalid_input},
      {-1e5, SaturationStatus::invalid_input},
      {NAN, SaturationStatus::invalid_input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_EQ(saturation_at_pressure(c.p).status, c.status);
  }
  EXPECT_EQ(saturation_at_pressure(cp.p).t, cp.t);
  EXPECT_EQ(saturation_at_pressure(triple.p).t, kTriplePointTemperature);
}

// ---------------------------------------------------------------------------------------------
// Spinodals.

TEST(Spinodals, AgreeWithTheIndependentProgram) {
  struct Case {
    double t, v_liquid, p_liquid, v_vapour, p_vapour;
  };
  // phase_reference.py: dp/drho = 0 by Newton's method with the exact second derivative.
  const Case cases[] = {
      {25, 1.0028156643e-03, -1.154585e+08, 1.4520107162e-01, 4.433136e+05},
      {300, 1.5084638283e-03, -1.058810e+07, 9.2902161196e-03, 1.103137e+07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const hwprops::Spinodals s = spinodals_at_temperature(c.t);
    ASSERT_TRUE(s.ok);
    // The volume of a pressure extremum is fixed only to about the square root of the rounding.
    EXPECT_NEAR(s.v_liquid / c.v_liquid - 1.0, 0.0, 1e-7);
    EXPECT_NEAR(s.v_vapour / c.v_vapour - 1.0, 0.0, 1e-7);
    EXPECT_NEAR(s.p_liquid / c.p_liquid - 1.0, 0.0, 1e-6);
    EXPECT_NEAR(s.p_vapour / c.p_vapour - 1.0, 0.0, 1e-6);
  }
}

TEST(Spinodals, EndTheStableBranchesWithAnUnstableStretchBehind) {
  // The classifier relies on every spinodal being followed, inside the dome, by an unstable
  // stretch of at least 1e-3 of its volume (away from the last kelvin below the critical point).
  for (double t : {kTriplePointTemperature, 25.0, 120.0, 240.0, 282.2, 300.0, 350.0, 369.0}) {
    SCOPED_TRACE(t);
    const hwprops::Spinodals s = spinodals_at_temperature(t);
    ASSERT_TRUE(s.ok);
    EXPECT_GE(free_energy(t, s.v_liquid).Z22, 0.0);
    EXPECT_GE(free_energy(t, s.v_vapour).Z22, 0.0);
    for (double d : {1e-7, 1e-5, 1e-4, 1e-3}) {
      EXPECT_LT(free_energy(t, s.v_liquid * (1 + d)).Z22, 0.0) << d;
      EXPECT_LT(free_energy(t, s.v_vapour * (1 - d)).Z22, 0.0) << d;
    }
    EXPECT_GT(free_energy(t, s.v_liquid * (1 - 1e-7)).Z22, 0.0);
    EXPECT_GT(free_energy(t, s.v_vapour * (1 + 1e-7)).Z22, 0.0);
  }
  const double tc = equation_critical_point().t;
  EXPECT_FALSE(spinodals_at_temperature(tc).ok);
  EXPECT_FALSE(spinodals_at_temperature(450).ok);
  EXPECT_TRUE(spinodals_at_temperature(tc - 1e-6).ok);
}

TEST(IsothermShape, LiquidBranchThroughTheAnchorThenNoTurnBeyondTheSpuriousMaximum) {
  // The classifier takes every stable state denser than 1.1 g/cm3 for the liquid (or
  // supercritical) branch from the triple point up: the anchor is stable, and once the pressure
  // has passed its spurious maximum it keeps falling up to the volume floor of the solver,
  // 1e-4 m3/kg.
  for (double t : {kTriplePointTemperature, 50.0, 150.0, 300.0, 370.0, 450.0, 800.0, 1200.0}) {
    SCOPED_TRACE(t);
    EXPECT_GT(free_energy(t, volume_of(hwprops::kLiquidAnchorDensity)).Z22, 0.0);
    bool passed_maximum = false;
    for (double rho = hwprops::kLiquidAnchorDensity; rho <= 10.0; rho += 0.001) {
      const bool stable = free_energy(t, volume_of(rho)).Z22 > 0.0;
      if (passed_maximum) {
        ASSERT_FALSE(stable) << rho;
      }
      passed_maximum = passed_maximum || !stable;
    }
    EXPECT_TRUE(passed_maximum);
  }
}

// ---------------------------------------------------------------------------------------------
// Fitted curve.

TEST(SaturationCurve, AgreesWithTheExactLineToItsStatedAccuracy) {
  const SaturationCurve& c = SaturationCurve::instance();
  const double tc = equation_critical_point().t;
  EXPECT_EQ(c.t_min(), kTriplePointTemperature);
  EXPECT_EQ(c.t_max(), tc);
  // Points between the fit's nodes, dense near both ends.
  for (int i = 0; i <= 240; ++i) {
    const double u = std::pow((i + 0.31) / 241.31, 1.5);
    const double t = tc - u * u * (tc - kTriplePointTemperature);
    SCOPED_TRACE(t);
    const SaturatedStates s = saturation_at_temperature(t);
    const hwprops::Spinodals sp = spinodals_at_temperature(t);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_NEAR(c.pressure(t) / s.p - 1.0, 0.0, SaturationCurve::kPressureAccuracy);
    EXPECT_EQ(hwprops::saturation_pressure_fast(t), c.pressure(t));
    // Near the critical point the exact volumes are uncertain themselves; within 1e-6 K the exact
    // routine gives the critical volume to both phases, half the dome's width (3e-4) off.
    const double gap = tc - t;
    const double tol = gap > SaturationCurve::kNearCritical ? SaturationCurve::kVolumeAccuracy
                       : gap > 1e-6                         ? 1e-4
                                                            : 5e-4;
    EXPECT_NEAR(c.liquid_volume(t) / s.v_liquid - 1.0, 0.0, tol);
    EXPECT_NEAR(c.vapour_volume(t) / s.v_vapour - 1.0, 0.0, tol);
    EXPECT_NEAR(c.liquid_spinodal_volume(t) / sp.v_liquid - 1.0, 0.0, tol);
    EXPECT_NEAR(c.vapour_spinodal_volume(t) / sp.v_vapour - 1.0, 0.0, tol);
  }
}

TEST(SaturationCurve, UndefinedOffTheLine) {
  const SaturationCurve& c = SaturationCurve::instance();
  const double tc = equation_critical_point().t;
  for (double t : {std::nextafter(kTriplePointTemperature, 0.0), -10.0, std::nextafter(tc, 400.0),
                   400.0, static_cast<double>(NAN)}) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(std::isnan(c.pressure(t)));
    EXPECT_TRUE(std::isnan(c.liquid_volume(t)));
    EXPECT_TRUE(std::isnan(c.vapour_spinodal_volume(t)));
  }
  EXPECT_NEAR(c.pressure(tc) / equation_critical_point().p - 1.0, 0.0, 1e-10);
}

// ---------------------------------------------------------------------------------------------
// Classifier.

struct ClassifyCase {
  const char* what;
  double t, v;
  Branch expected;
};

const ClassifyCase kClassify[] = {
    {"compressed liquid", 25, 0.0009, Branch::liquid},
    {"vapour near the boiling point", 100, 1.5, Branch::vapour},
    {"inside the dome", 300, 0.0018, Branch::unstable},
    {"stable piece inside the dome", 25, volume_of(0.4), Branch::artefact},
    {"inside the dome below the artefact piece", 25, volume_of(0.1), Branch::unstable},
    {"supercritical gas", 500, 0.02, Branch::supercritical},
    {"supercritical, dense", 400, volume_of(1.0), Branch::supercritical},
    {"supercritical, just above critical", 370.75, 0.0028, Branch::supercritical},
    {"liquid stretched to negative pressure", 25, volume_of(1.02), Branch::liquid},
    {"superheated liquid at 300 C", 300, volume_of(0.7), Branch::liquid},
    {"supersaturated vapour at 300 C", 300, volume_of(0.1), Branch::vapour},
    {"beyond the spurious maximum, 300 C", 300, volume_of(1.3), Branch::artefact},
    {"beyond the spurious maximum, 600 C", 600, volume_of(1.25), Branch::artefact},
    {"below the spurious maximum, 300 C", 300, volume_of(1.2), Branch::liquid},
    {"beyond the spurious maximum, triple point", kTriplePointTemperature, volume_of(2.4),
     Branch::artefact},
    {"dense liquid, triple point", kTriplePointTemperature, volume_of(2.2), Branch::liquid},
    {"subcooled liquid", -5, 0.0009, Branch::liquid},
    {"subcooled vapour", -5, 300.0, Branch::vapour},
    {"subcooled, inside the dome", -5, volume_of(0.05), Branch::unstable},
    {"-50 C, liquid below the turn", -50, volume_of(1.12), Branch::liquid},
    {"-50 C, beyond the turn at 1.14 g/cm3", -50, volume_of(1.15), Branch::artefact},
    {"-50 C, stable again beyond the turn", -50, volume_of(1.25), Branch::artefact},
    {"zero volume", 25, 0.0, Branch::artefact},
    {"negative volume", 25, -0.001, Branch::artefact},
    {"below absolute zero", -300, 0.001, Branch::artefact},
    {"undefined temperature", NAN, 0.001, Branch::artefact},
};

TEST(Classify, KnownStates) {
  for (const ClassifyCase& c : kClassify) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(name_of(classify(c.t, c.v)), name_of(c.expected));
    if (c.v > 0 && std::isfinite(c.t) && c.t > -273.15) {
      EXPECT_EQ(classify(c.t, c.v, free_energy(c.t, c.v)), classify(c.t, c.v));
    }
  }
}

TEST(Classify, StatesAtTheSpinodalsStayOnTheirBranch) {
  // Within the fit's error of a spinodal the exact isotherm decides.
  for (double t : {-5.0, 25.0, 200.0, 282.0, 350.0, 370.7}) {
    SCOPED_TRACE(t);
    const hwprops::Spinodals s = spinodals_at_temperature(t);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(classify(t, s.v_liquid), Branch::liquid);
    EXPECT_EQ(classify(t, s.v_vapour), Branch::vapour);
    EXPECT_EQ(classify(t, s.v_liquid * (1 + 1e-6)), Branch::unstable);
    EXPECT_EQ(classify(t, s.v_vapour * (1 - 1e-6)), Branch::unstable);
  }
}

TEST(Classify, SaturatedPhasesAreOnTheirBranches) {
  for (double t : line_temperatures()) {
    SCOPED_TRACE(t);
    const SaturatedStates s = saturation_at_temperature(t);
    EXPECT_EQ(classify(t, s.v_liquid), Branch::liquid);
    EXPECT_EQ(classify(t, s.v_vapour), Branch::vapour);
  }
}

// ---------------------------------------------------------------------------------------------
// Branch roots.

TEST(VolumeOnBranch, RootsAndTheirAbsence) {
  const double tc = equation_critical_point().t;
  const SaturatedStates s25 = saturation_at_temperature(25);
  const hwprops::Spinodals sp25 = spinodals_at_temperature(25);
  // Roots that exist: the pressure matches and the state is on the branch asked for.
  struct Root {
    const char* what;
    double t, p;
    Branch branch;
  };
  const Root roots[] = {
      {"liquid at 1 bar", 25, 1e5, Branch::liquid},
      {"liquid at saturation", 25, s25.p, Branch::liquid},
      {"liquid under tension", 25, -5e7, Branch::liquid},
      {"vapour at saturation", 25, s25.p, Branch::vapour},
      {"supersaturated vapour", 25, 1e5, Branch::vapour},
      {"vapour at 1 Pa", 25, 1.0, Branch::vapour},
      {"liquid at 500 MPa", 300, 5e8, Branch::liquid},
      {"supercritical, 1 bar", 500, 1e5, Branch::supercritical},
      {"supercritical, 100 MPa", 500, 1e8, Branch::supercritical},
  };
  for (const Root& r : roots) {
    SCOPED_TRACE(r.what);
    const double v = volume_on_branch(r.t, r.p, r.branch);
    ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(pressure_at(r.t, v), r.p, 1e-4 + 1e-12 * std::fabs(r.p));
    EXPECT_EQ(classify(r.t, v), r.branch);
  }
  // No state on the branch.
  struct None {
    const char* what;
    double t, p;
    Branch branch;
  };
  const None none[] = {
      {"vapour above its spinodal pressure", 25, 1.01 * sp25.p_vapour, Branch::vapour},
      {"liquid below its spinodal pressure", 25, 1.01 * sp25.p_liquid, Branch::liquid},
      {"vapour at zero pressure", 25, 0.0, Branch::vapour},
      {"liquid above the spurious maximum", 300, 1e12, Branch::liquid},
      {"liquid above the critical temperature", tc + 1, 3e7, Branch::liquid},
      {"supercritical below the critical temperature", 300, 3e7, Branch::supercritical},
      {"supercritical at zero pressure", 500, 0.0, Branch::supercritical},
      {"unstable is no branch", 300, 1e7, Branch::unstable},
      {"undefined temperature", NAN, 1e5, Branch::liquid},
  };
  for (const None& n : none) {
    SCOPED_TRACE(n.what);
    EXPECT_TRUE(std::isnan(volume_on_branch(n.t, n.p, n.branch)));
  }
}

// ---------------------------------------------------------------------------------------------
// The shared pressure-temperature grid: phases and stable densities found there independently.

struct GridRow {
  double p_mpa, t;
  std::string phase;
  double rho_stable;
};

std::vector<GridRow> read_grid() {
  std::ifstream in(std::string(HW_SHARED_DATA) + "/pt_grid.csv");
  std::vector<GridRow> rows;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    if (header) {
      header = false;
      continue;
    }
    std::stringstream ss(line);
    std::string f[9];
    for (std::string& x : f) {
      std::getline(ss, x, ',');
    }
    rows.push_back({std::stod(f[0]), std::stod(f[1]), f[2], std::stod(f[3])});
  }
  return rows;
}

TEST(SharedGrid, PhaseLabelsFollowTheSaturationLineAndTheClassifier) {
  const std::vector<GridRow> rows = read_grid();
  ASSERT_FALSE(rows.empty());
  const CriticalPoint cp = equation_critical_point();
  for (const GridRow& r : rows) {
    SCOPED_TRACE(std::to_string(r.p_mpa) + " MPa, " + std::to_string(r.t) + " C, " + r.phase);
    const double p = r.p_mpa * 1e6;
    const double v = 1.0 / r.rho_stable;
    Branch expected = Branch::supercritical;
    if (r.phase == "liquid") {
      expected = Branch::liquid;
      ASSERT_LT(r.t, cp.t);
      EXPECT_GT(p, hwprops::saturation_pressure_fast(r.t));
    } else if (r.phase == "vapour") {
      expected = Branch::vapour;
      ASSERT_LT(r.t, cp.t);
      EXPECT_LT(p, hwprops::saturation_pressure_fast(r.t));
    } else {
      // Above the critical temperature the grid says gas below the critical pressure.
      ASSERT_TRUE(r.phase == "gas" || r.phase == "supercritical") << r.phase;
      EXPECT_GT(r.t, cp.t);
      EXPECT_EQ(r.phase == "gas", p < cp.p);
    }
    EXPECT_STREQ(name_of(classify(r.t, v)), name_of(expected));
    // The stable root on that branch is the grid's density, printed to eight digits.
    const double ours = volume_on_branch(r.t, p, expected);
    EXPECT_NEAR(ours / v - 1.0, 0.0, 1e-7);
  }
}

}  // namespace
