// A forced phase's metastable states and the values the flash refuses for it without the
// metastable try: the bounds of metastable_bounds.h hold every metastable state of both
// equations (solved here independently, by bisection on the branch between its spinodal and
// far beyond), they are tight enough to refuse something, and through the API a metastable
// state is still found while a value beyond every state of the phase is refused at once, with
// the message the try gave.
#include <gtest/gtest.h>

#include <hwprops/api.h>
#include <hwprops/by_equation.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "flash/metastable_bounds.h"
#include "iapws2017/policy.h"

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Phase;
using hwprops::Result;
using hwprops::Status;
using hwprops::flash::Iapws2017Equation;
using hwprops::flash::OwnEquation;
using hwprops::flash::detail::MetastableBounds;
using hwprops::flash::detail::Point;
using hwprops::flash::Q;
using hwprops::flash::detail::TopOfRange;
using hwprops::flash::detail::value;

constexpr Q kQuantities[] = {Q::energy, Q::enthalpy, Q::entropy};

// The volume at (t, p) on the liquid branch or the vapour branch, by bisection in ln v; NaN
// where the branch has no state at p or the state is not mechanically and thermally stable. The
// liquid's bracket from a walk in steps of 0.5 % in v out from the saturated liquid (the 2017
// equation's liquid far in tension turns cv negative before its spinodal, and p(v) turns there),
// the vapour's between its spinodal and ten times the ideal gas's volume.
template <class E>
double branch_volume(double t, double p, bool liquid) {
  const hwprops::Spinodals sp = E::spinodals(t);
  if (!sp.ok) return NAN;
  auto stable = [&](double v) {
    const hwprops::FreeEnergy z = E::free_energy(t, v);
    return z.Z22 > 0.0 && z.Z11 < 0.0;
  };
  auto pressure = [&](double v) { return -E::free_energy(t, v).Z2; };
  double dense = 0.0;
  double light = 0.0;
  if (liquid) {
    const hwprops::SaturatedStates sat = E::saturation_at_temperature(t);
    if (sat.status != hwprops::SaturationStatus::ok || !(sp.p_liquid < p)) return NAN;
    dense = sat.v_liquid;
    light = dense;
    if (!(pressure(dense) > p)) return NAN;
    while (true) {
      light = dense * 1.005;
      if (!(light < sp.v_liquid) || !stable(light)) return NAN;
      if (pressure(light) < p) break;
      dense = light;
    }
  } else {
    if (!(sp.p_vapour > p)) return NAN;
    dense = sp.v_vapour;
    light = 10.0 * E::gas_constant() * (t + 273.15) / p;
    if (!(pressure(light) < p)) return NAN;
  }
  for (int i = 0; i < 80; ++i) {
    const double mid = std::sqrt(dense * light);
    (pressure(mid) > p ? dense : light) = mid;
  }
  const double v = std::sqrt(dense * light);
  return stable(v) ? v : NAN;
}

// Every superheated liquid and subcooled vapour on isobars between the nodes of the tables lies
// inside the bounds; and the bounds leave room to refuse (below the saturated vapour's value for
// the liquid, above the saturated liquid's for the vapour).
template <class E>
void isobar_bounds_hold(const char* name) {
  SCOPED_TRACE(name);
  const MetastableBounds<E>& bounds = MetastableBounds<E>::instance();
  const double t_c = E::critical_point().t;
  const double t_min = hwprops::flash::detail::min_temperature<E>();
  for (int k = 0; k <= 23; ++k) {
    const double p = std::exp(std::log(700.0) + (k + 0.37) * (std::log(2.1e7 / 700.0) / 24.0));
    SCOPED_TRACE(p);
    const hwprops::SaturatedStates sat = E::saturation_at_pressure(p);
    ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok);
    for (int f = 0; f < 3; ++f) {
      const Q q = kQuantities[f];
      const double upper = bounds.liquid_upper(q, p);
      const double lower = bounds.vapour_lower(q, p);
      EXPECT_LT(upper, hwprops::flash::detail::sat_value(q, sat, true));
      EXPECT_GT(lower, hwprops::flash::detail::sat_value(q, sat, false));
      for (int j = 1; j <= 60; ++j) {
        const double t_hot = sat.t + (t_c - sat.t) * j / 60.0;
        const double v_l = branch_volume<E>(t_hot, p, true);
        if (std::isfinite(v_l)) {
          EXPECT_LE(value(q, Point{t_hot, v_l, E::free_energy(t_hot, v_l)}), upper) << t_hot;
        }
        const double t_cold = t_min + (sat.t - t_min) * (j - 1) / 59.0;
        const double v_v = branch_volume<E>(t_cold, p, false);
        if (std::isfinite(v_v)) {
          EXPECT_GE(value(q, Point{t_cold, v_v, E::free_energy(t_cold, v_v)}), lower) << t_cold;
        }
      }
    }
  }
}

TEST(MetastableBounds, IsobarsHoldEverySuperheatedLiquidAndSubcooledVapour) {
  isobar_bounds_hold<OwnEquation>("library");
  isobar_bounds_hold<Iapws2017Equation>("2017");
}

// On isotherms between the nodes: every stable state of the metastable pieces and of the stable
// liquid up to the highest pressure inside the ranges, and the vapour spinodal's volume and
// pressure within their bounds.
template <class E>
void isotherm_ranges_hold(const char* name) {
  SCOPED_TRACE(name);
  using Bounds = MetastableBounds<E>;
  const Bounds& bounds = Bounds::instance();
  const double t_c = E::critical_point().t;
  const double t_min = hwprops::flash::detail::min_temperature<E>();
  // Dense in t: the 2017 equation's liquid far in tension changes over a few kelvin.
  for (int k = 0; k < 150; ++k) {
    const double t = t_min + (t_c - 2.0 - t_min) * (k + 0.41) / 150.0;
    SCOPED_TRACE(t);
    const hwprops::SaturatedStates sat = E::saturation_at_temperature(t);
    const hwprops::Spinodals sp = E::spinodals(t);
    ASSERT_TRUE(sat.status == hwprops::SaturationStatus::ok && sp.ok);
    EXPECT_LE(sp.v_vapour, bounds.vapour_spinodal_volume_bound(t));
    EXPECT_LE(sp.p_vapour, bounds.vapour_spinodal_pressure_bound(t));
    hwprops::flash::detail::Work<E> w;
    const auto top = hwprops::flash::detail::volume_on_side(
        w, t, hwprops::flash::detail::max_pressure<E>(), hwprops::flash::detail::Side::liquid,
        NAN);
    ASSERT_TRUE(top.ok);
    struct Piece {
      typename Bounds::Piece piece;
      double v_a, v_b;
    };
    const Piece pieces[] = {{Bounds::kMetastableLiquid, sat.v_liquid, sp.v_liquid},
                            {Bounds::kMetastableVapour, sp.v_vapour, sat.v_vapour},
                            {Bounds::kStableLiquid, top.point.v, sat.v_liquid}};
    for (const Piece& piece : pieces) {
      for (const Q q : kQuantities) {
        const typename Bounds::Range r = bounds.on_isotherm(piece.piece, q, t);
        ASSERT_TRUE(std::isfinite(r.lo) && std::isfinite(r.hi));
        for (int j = 0; j <= 200; ++j) {
          const double v = piece.v_a * std::pow(piece.v_b / piece.v_a, j / 200.0);
          const Point at{t, v, E::free_energy(t, v)};
          if (!(at.z.Z22 > 0.0 && at.z.Z11 < 0.0)) continue;
          const double x = value(q, at);
          EXPECT_TRUE(x >= r.lo && x <= r.hi) << static_cast<int>(piece.piece) << " v " << v << " q " << static_cast<int>(q) << ": " << x << " not in " << r.lo << " .. " << r.hi;
        }
      }
    }
  }
}

TEST(MetastableBounds, IsothermPiecesHoldEveryStableState) {
  isotherm_ranges_hold<OwnEquation>("library");
  isotherm_ranges_hold<Iapws2017Equation>("2017");
}

// The top of the range: no value of the isobar at the highest temperature counts as above it,
// one a thousandth higher does.
template <class E>
void top_of_range_holds(const char* name) {
  SCOPED_TRACE(name);
  const double t_top = hwprops::flash::detail::max_temperature<E>();
  for (int k = 0; k < 20; ++k) {
    const double p = std::exp(std::log(700.0) + (k + 0.53) * (std::log(2.1e7 / 700.0) / 20.0));
    SCOPED_TRACE(p);
    hwprops::flash::detail::Work<E> w;
    const auto b = hwprops::flash::detail::volume_on_side(
        w, t_top, p, hwprops::flash::detail::Side::supercritical, NAN);
    ASSERT_TRUE(b.ok);
    for (const Q q : kQuantities) {
      const double top = value(q, b.point);
      EXPECT_FALSE(TopOfRange<E>::instance().above(q, p, top));
      EXPECT_TRUE(TopOfRange<E>::instance().above(q, p, top + 1e-3 * std::fabs(top)));
    }
  }
}

TEST(MetastableBounds, TopOfRangeHoldsTheHottestState) {
  top_of_range_holds<OwnEquation>("library");
  top_of_range_holds<Iapws2017Equation>("2017");
}

// Through the API: metastable states of a forced phase are found (a superheated liquid at
// 0.1 MPa, a subcooled vapour at 0.1 MPa by its entropy and by its temperature, a liquid
// stretched at 25 C), and values no state of the phase has (beyond the bounds, above the top of
// the range, above the vapour spinodal's pressure) are refused with what the try said, after a
// handful of evaluations (the try took up to 15, the search of the isobar and the walk toward
// the spinodal more).
TEST(MetastableBounds, ForcedPhasesFindMetastableStatesAndRefuseTheRest) {
  struct Found {
    Equation equation;
    Pair pair;
    Phase phase;
    double t, p;
  };
  const Found found[] = {
      {Equation::library, Pair::enthalpy_pressure, Phase::liquid, 150.0, 1.0e5},
      {Equation::library, Pair::pressure_entropy, Phase::vapour, 80.0, 1.0e5},
      {Equation::library, Pair::temperature_entropy, Phase::liquid, 25.0, -2.0e7},
      // A vapour at 20 C and 0.1 MPa, fifty times its saturation pressure: far beyond the walk
      // from the saturated vapour, short of the spinodal.
      {Equation::library, Pair::pressure_temperature, Phase::vapour, 20.0, 1.0e5},
      {Equation::iapws2017, Pair::enthalpy_pressure, Phase::liquid, 150.0, 1.0e5},
      {Equation::iapws2017, Pair::pressure_entropy, Phase::vapour, 80.0, 1.0e5},
      {Equation::iapws2017, Pair::temperature_entropy, Phase::liquid, 25.0, -2.0e7},
      {Equation::iapws2017, Pair::pressure_temperature, Phase::vapour, 20.0, 1.0e5},
  };
  for (const Found& c : found) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.pair) << " at " << c.t << " C, "
                                    << c.p << " Pa");
    const bool liquid = c.phase == Phase::liquid;
    const double v = c.equation == Equation::library
                         ? branch_volume<OwnEquation>(c.t, c.p, liquid)
                         : branch_volume<Iapws2017Equation>(c.t, c.p, liquid);
    ASSERT_TRUE(std::isfinite(v));
    const hwprops::State s = hwprops::at(c.t, v, c.equation);
    double x1 = s.pressure;
    double x2 = s.entropy;
    if (c.pair == Pair::enthalpy_pressure) x1 = s.enthalpy, x2 = s.pressure;
    if (c.pair == Pair::temperature_entropy) x1 = c.t;
    if (c.pair == Pair::pressure_temperature) x2 = c.t;
    const Result r = hwprops::solve(c.equation, c.pair, x1, x2, c.phase);
    ASSERT_EQ(r.status, Status::ok) << r.message;
    EXPECT_TRUE(r.state.metastable);
    EXPECT_NEAR(r.state.temperature, c.t, 1e-7);
    EXPECT_NEAR(r.state.volume, v, 1e-9 * v);
  }

  struct Refused {
    Equation equation;
    Pair pair;
    Phase phase;
    double x1, x2;
    const char* tried;
  };
  const Refused refused[] = {
      // Liquid enthalpies between the superheated liquid's bound and the saturated vapour's.
      {Equation::library, Pair::enthalpy_pressure, Phase::liquid, 2.0e6, 1.0e5,
       "(tried: the saturation at the given pressure; a metastable liquid from the saturated "
       "liquid)"},
      {Equation::iapws2017, Pair::enthalpy_pressure, Phase::liquid, 2.0e6, 1.0e5,
       "(tried: the saturation at the given pressure; a metastable liquid from the saturated "
       "liquid)"},
      // A vapour entropy of the wet region below the subcooled vapour's bound.
      {Equation::library, Pair::pressure_entropy, Phase::vapour, 1.0e6, 3000.0,
       "(tried: the saturation at the given pressure; a metastable vapour from the saturated "
       "vapour)"},
      // A vapour entropy above that at 800 C: no state of the isobar at all.
      {Equation::library, Pair::pressure_entropy, Phase::vapour, 2.0e6, 10500.0,
       "(tried: the saturation at the given pressure; the vapour isobar; the vapour isobar; a "
       "metastable vapour from the saturated vapour)"},
      // Isotherms: a liquid's entropy far above the metastable liquid's, a vapour's energy
      // below both the subcooled vapour's and the stable liquid's.
      {Equation::library, Pair::temperature_entropy, Phase::liquid, 100.0, 5000.0,
       "(tried: the saturation at its temperature; the liquid isotherm up to the highest "
       "pressure; a metastable liquid from the saturated liquid)"},
      {Equation::iapws2017, Pair::temperature_energy, Phase::vapour, 100.0, 1.0e6,
       "(tried: the saturation at its temperature; a metastable vapour from the saturated "
       "vapour)"},
  };
  // A vapour at 25 C and 1 MPa: above the vapour spinodal's pressure (about 0.44 MPa), no vapour
  // state at all.
  const Result above = hwprops::solve(Pair::pressure_temperature, 1.0e6, 25.0, Phase::vapour);
  EXPECT_EQ(above.status, Status::no_convergence) << above.message;
  EXPECT_NE(above.message.find("no vapour state of the isotherm has the given pressure"),
            std::string::npos)
      << above.message;
  // Refused by the bound of the spinodal's pressure before the walk toward the spinodal (the
  // walk alone takes sixty evaluations): the saturated vapour and the walk's last point only.
  constexpr std::int32_t kRefusedBeforeTheWalk = 3;
  EXPECT_LE(above.evaluations, kRefusedBeforeTheWalk)
      << "refused before the walk toward the spinodal: " << above.message;
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.tried);
    const Result r = hwprops::solve(c.equation, c.pair, c.x1, c.x2, c.phase);
    EXPECT_EQ(r.status, Status::no_convergence) << r.message;
    EXPECT_NE(r.message.find("no state of the phase asked for has the given values"),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find(c.tried), std::string::npos) << r.message;
    // Refused by the bounds of the metastable pieces, without the metastable try's iteration
    // from the saturated state (up to fifteen steps): only the stable search's evaluations.
    constexpr std::int32_t kRefusedWithoutTheTry = 8;
    EXPECT_LE(r.evaluations, kRefusedWithoutTheTry)
        << "refused without the metastable try: " << r.message;
  }
}

}  // namespace
