// The slopes along the saturation line and the derivatives of a two-phase mixture, on both
// equations, against central differences of the library's own solves at neighbouring given
// values: the saturation functions for the slopes, the pair solves for the mixture. The central
// differences are refined by one Richardson step (error of order step^4), so that what is left
// is the resolution of the solves themselves.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/hwprops_c.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Result;
using hwprops::SaturatedStates;
using hwprops::SaturationStatus;
using hwprops::State;
using hwprops::Status;

// Central difference of f at x with step h, one Richardson step on h and h/2.
double derivative(const std::function<double(double)>& f, double x, double h) {
  const auto central = [&](double step) { return (f(x + step) - f(x - step)) / (2.0 * step); };
  return (4.0 * central(0.5 * h) - central(h)) / 3.0;
}

void expect_relative(double got, double want, double tolerance, const std::string& what) {
  EXPECT_TRUE(std::isfinite(got)) << what << " = " << got;
  EXPECT_LE(std::fabs(got - want), tolerance * std::fabs(want))
      << what << ": " << got << " against " << want << " (relative "
      << std::fabs(got - want) / std::fabs(want) << ")";
}

struct LinePoint {
  Equation equation;
  double t;  // deg C
};

// Across the line of each equation, from near the triple point to 10 K below the critical point.
const LinePoint kLine[] = {
    {Equation::library, 5.0},     {Equation::library, 60.0},    {Equation::library, 150.0},
    {Equation::library, 280.0},   {Equation::library, 360.0},   {Equation::iapws2017, 5.0},
    {Equation::iapws2017, 60.0},  {Equation::iapws2017, 150.0}, {Equation::iapws2017, 280.0},
    {Equation::iapws2017, 360.0},
};

std::string name_of(const LinePoint& c) {
  return std::string(c.equation == Equation::library ? "library" : "iapws2017") + " t = " +
         std::to_string(c.t);
}

// Each phase's v, h, s, u followed along the line by the saturation at neighbouring pressures.
TEST(SaturationSlopes, MatchCentralDifferencesOfTheSaturationByPressure) {
  for (const LinePoint& c : kLine) {
    SCOPED_TRACE(name_of(c));
    const SaturatedStates s = hwprops::saturation_at_temperature(c.t, c.equation);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    const double dp = 1e-4 * s.p;
    const auto along = [&](double SaturatedStates::*member) {
      return derivative(
          [&](double p) { return hwprops::saturation_at_pressure(p, c.equation).*member; }, s.p,
          dp);
    };
    const double tol = 1e-7;
    expect_relative(s.dtdp, along(&SaturatedStates::t), tol, "dT/dp");
    expect_relative(s.dvdp_liquid, along(&SaturatedStates::v_liquid), tol, "dv/dp liquid");
    expect_relative(s.dvdp_vapour, along(&SaturatedStates::v_vapour), tol, "dv/dp vapour");
    expect_relative(s.dhdp_liquid, along(&SaturatedStates::h_liquid), tol, "dh/dp liquid");
    expect_relative(s.dhdp_vapour, along(&SaturatedStates::h_vapour), tol, "dh/dp vapour");
    expect_relative(s.dsdp_liquid, along(&SaturatedStates::s_liquid), tol, "ds/dp liquid");
    expect_relative(s.dsdp_vapour, along(&SaturatedStates::s_vapour), tol, "ds/dp vapour");
    expect_relative(s.dudp_liquid, along(&SaturatedStates::u_liquid), tol, "du/dp liquid");
    expect_relative(s.dudp_vapour, along(&SaturatedStates::u_vapour), tol, "du/dp vapour");
    // The line's slope is Clausius-Clapeyron's, h_v - h_l = T (v_v - v_l) dp/dT.
    expect_relative(s.dtdp * (s.h_vapour - s.h_liquid),
                    (c.t + 273.15) * (s.v_vapour - s.v_liquid), 1e-9, "Clausius-Clapeyron");
  }
}

// The same state reached by temperature and by pressure has the same slopes, and the saturated
// states of a two-phase result carry them too; the C structs copy them.
TEST(SaturationSlopes, AreTheSameByTemperatureByPressureInAMixtureAndFromC) {
  for (const LinePoint& c : kLine) {
    SCOPED_TRACE(name_of(c));
    const SaturatedStates by_t = hwprops::saturation_at_temperature(c.t, c.equation);
    const SaturatedStates by_p = hwprops::saturation_at_pressure(by_t.p, c.equation);
    const Result mix = hwprops::solve(c.equation, Pair::temperature_quality, c.t, 0.5);
    ASSERT_EQ(mix.status, Status::two_phase);
    hwprops_saturation cs;
    ASSERT_EQ(hwprops_eq_saturation_at_temperature(static_cast<int>(c.equation), c.t, &cs),
              HWPROPS_OK);
    const double SaturatedStates::*slopes[] = {
        &SaturatedStates::dtdp,        &SaturatedStates::dvdp_liquid,
        &SaturatedStates::dvdp_vapour, &SaturatedStates::dhdp_liquid,
        &SaturatedStates::dhdp_vapour, &SaturatedStates::dsdp_liquid,
        &SaturatedStates::dsdp_vapour, &SaturatedStates::dudp_liquid,
        &SaturatedStates::dudp_vapour};
    const double c_slopes[] = {cs.dtdp,        cs.dvdp_liquid, cs.dvdp_vapour,
                               cs.dhdp_liquid, cs.dhdp_vapour, cs.dsdp_liquid,
                               cs.dsdp_vapour, cs.dudp_liquid, cs.dudp_vapour};
    for (std::size_t k = 0; k < std::size(slopes); ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(by_p.*slopes[k], by_t.*slopes[k], 1e-9 * std::fabs(by_t.*slopes[k]));
      EXPECT_NEAR(mix.saturation.*slopes[k], by_t.*slopes[k], 1e-9 * std::fabs(by_t.*slopes[k]));
      EXPECT_EQ(c_slopes[k], by_t.*slopes[k]);
    }
  }
}

// At the critical point the two phases are one volume with (dp/dv)_T = 0: their slopes diverge
// and are NaN, the line's own slope stays finite. Off the line every slope is NaN.
TEST(SaturationSlopes, AreNaNWhereTheyDoNotExist) {
  for (const Equation e : {Equation::library, Equation::iapws2017}) {
    const SaturatedStates s =
        hwprops::saturation_at_temperature(hwprops::equation_critical_point(e).t, e);
    ASSERT_EQ(s.status, SaturationStatus::ok);
    EXPECT_TRUE(std::isfinite(s.dtdp) && s.dtdp > 0.0);
    EXPECT_TRUE(std::isnan(s.dvdp_liquid) && std::isnan(s.dhdp_vapour) &&
                std::isnan(s.dudp_liquid) && std::isnan(s.dsdp_vapour));
    for (const SaturatedStates& off :
         {hwprops::saturation_at_temperature(500.0, e), hwprops::saturation_at_pressure(1.0, e)}) {
      EXPECT_NE(off.status, SaturationStatus::ok);
      EXPECT_TRUE(std::isnan(off.dtdp) && std::isnan(off.dvdp_liquid) &&
                  std::isnan(off.dudp_vapour));
    }
  }
}

// ---- the mixture ----

struct MixturePoint {
  Equation equation;
  double t;  // deg C
  double x;  // quality
};

const MixturePoint kMixtures[] = {
    {Equation::library, 30.0, 0.2},    {Equation::library, 120.0, 0.5},
    {Equation::library, 250.0, 0.05},  {Equation::library, 330.0, 0.9},
    {Equation::iapws2017, 30.0, 0.2},  {Equation::iapws2017, 120.0, 0.5},
    {Equation::iapws2017, 250.0, 0.05}, {Equation::iapws2017, 330.0, 0.9},
};

// One number of the result of a solve, which must be two-phase like the state it surrounds.
double two_phase_value(const MixturePoint& c, Pair pair, double x1, double x2,
                       double State::*member) {
  const Result r = hwprops::solve(c.equation, pair, x1, x2);
  EXPECT_EQ(r.status, Status::two_phase) << "pair " << static_cast<int>(pair) << " " << x1
                                         << ", " << x2;
  return r.state.*member;
}

TEST(MixtureDerivatives, MatchCentralDifferencesOfSolvesAtNeighbouringGivenValues) {
  for (const MixturePoint& c : kMixtures) {
    SCOPED_TRACE(name_of({c.equation, c.t}) + " x = " + std::to_string(c.x));
    const Result r = hwprops::solve(c.equation, Pair::temperature_quality, c.t, c.x);
    ASSERT_EQ(r.status, Status::two_phase);
    const State& m = r.state;
    const SaturatedStates& sat = r.saturation;
    const double p = m.pressure, v = m.volume, h = m.enthalpy, u = m.internal_energy,
                 s = m.entropy;
    const double dp = 1e-4 * p;
    const double dh = 1e-3 * (sat.h_vapour - sat.h_liquid);
    const double du = 1e-3 * (sat.u_vapour - sat.u_liquid);
    const double dv = 1e-3 * (sat.v_vapour - sat.v_liquid);
    const auto at_p_h = [&](double State::*q) {
      return [&c, h, q](double P) { return two_phase_value(c, Pair::enthalpy_pressure, h, P, q); };
    };
    const auto at_p_v = [&](double State::*q) {
      return [&c, v, q](double P) { return two_phase_value(c, Pair::pressure_volume, P, v, q); };
    };
    const auto at_u_v = [&](double State::*q) {
      return [&c, v, q](double U) { return two_phase_value(c, Pair::energy_volume, U, v, q); };
    };
    const double tol = 1e-7;
    expect_relative(m.dv_dh_at_p,
                    derivative([&](double H) {
                      return two_phase_value(c, Pair::enthalpy_pressure, H, p, &State::volume);
                    }, h, dh),
                    tol, "(dv/dh)_p");
    expect_relative(m.dv_dp_at_h, derivative(at_p_h(&State::volume), p, dp), tol, "(dv/dp)_h");
    expect_relative(m.joule_thomson, derivative(at_p_h(&State::temperature), p, dp), tol,
                    "(dT/dp)_h");
    expect_relative(m.dh_dp_at_v, derivative(at_p_v(&State::enthalpy), p, dp), tol, "(dh/dp)_v");
    expect_relative(m.du_dp_at_v, derivative(at_p_v(&State::internal_energy), p, dp), tol,
                    "(du/dp)_v");
    expect_relative(m.ds_dp_at_v, derivative(at_p_v(&State::entropy), p, dp), tol, "(ds/dp)_v");
    const double dv_dp_at_s = derivative(
        [&](double P) { return two_phase_value(c, Pair::pressure_entropy, P, s, &State::volume); },
        p, dp);
    expect_relative(1.0 / m.dp_dv_at_s, dv_dp_at_s, tol, "(dv/dp)_s");
    expect_relative(m.speed_of_sound, v / std::sqrt(-dv_dp_at_s), tol, "speed of sound");
    expect_relative(m.isentropic_expansion, -(v / p) / dv_dp_at_s, tol, "isentropic expansion");
    // Along the isochore, by the energy: (dT/du)_v = 1/cv, and (ds/dT)_v, (dp/dT)_v with it.
    const double dt_du = derivative(at_u_v(&State::temperature), u, du);
    expect_relative(m.cv, 1.0 / dt_du, tol, "cv");
    expect_relative(m.ds_dt_at_v, derivative(at_u_v(&State::entropy), u, du) / dt_du, tol,
                    "(ds/dT)_v");
    expect_relative(m.dp_dt_at_v, derivative(at_u_v(&State::pressure), u, du) / dt_du, tol,
                    "(dp/dT)_v");
    // Along the isobar (and isotherm), by the volume.
    const auto at_v = [&](double State::*q) {
      return [&c, p, q](double V) { return two_phase_value(c, Pair::pressure_volume, p, V, q); };
    };
    expect_relative(m.ds_dv_at_p, derivative(at_v(&State::entropy), v, dv), tol, "(ds/dv)_p");
    expect_relative(m.dh_dv_at_t, derivative(at_v(&State::enthalpy), v, dv), tol, "(dh/dv)_T");
  }
}

// The derivatives with no finite value in a mixture, as documented: a flat isotherm, an infinite
// cp, and no change of pressure at a fixed temperature.
TEST(MixtureDerivatives, FlatIsothermInfiniteCpAndNoPressureChangeAtFixedTemperature) {
  for (const MixturePoint& c : kMixtures) {
    SCOPED_TRACE(name_of({c.equation, c.t}));
    const Result r = hwprops::solve(c.equation, Pair::temperature_quality, c.t, c.x);
    ASSERT_EQ(r.status, Status::two_phase);
    EXPECT_EQ(r.state.dp_dv_at_t, 0.0);
    EXPECT_EQ(r.state.cp, std::numeric_limits<double>::infinity());
    EXPECT_EQ(r.state.dh_dt_at_p, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(r.state.ds_dp_at_t));
    // Finite, positive cv; the equilibrium sound speed below both phases' own at the ends.
    EXPECT_GT(r.state.cv, 0.0);
    EXPECT_GT(r.state.speed_of_sound, 0.0);
  }
}

// At the single-phase end the isochoric (du/dp)_v is cv / (dp/dT)_v: central differences of
// the energy along an isochore, by at().
TEST(MixtureDerivatives, SinglePhaseEnergyAlongAnIsochore) {
  const struct {
    Equation equation;
    double t, v;
  } cases[] = {{Equation::library, 25.0, 0.0009}, {Equation::library, 400.0, 0.01},
               {Equation::iapws2017, 25.0, 0.0009}, {Equation::iapws2017, 400.0, 0.01}};
  for (const auto& c : cases) {
    const State s = hwprops::at(c.t, c.v, c.equation);
    const double du_dt = derivative(
        [&](double t) { return hwprops::at(t, c.v, c.equation).internal_energy; }, c.t, 0.01);
    const double dp_dt = derivative(
        [&](double t) { return hwprops::at(t, c.v, c.equation).pressure; }, c.t, 0.01);
    expect_relative(s.du_dp_at_v, du_dt / dp_dt, 1e-7, "(du/dp)_v at " + std::to_string(c.t));
  }
}

}  // namespace
