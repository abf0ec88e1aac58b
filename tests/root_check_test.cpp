// The root check of a solved state, against an independent search of the isotherm: every root of
// p(v) = P that the search finds must get the verdict its place on the isotherm calls for.
#include <gtest/gtest.h>
#include <hwprops/free_energy.h>
#include "check/root_check.h"

#include <cmath>
#include <string>

#include "root_reference.h"

namespace {

using hwprops::PhaseDemand;
using hwprops::RootVerdict;
using root_reference::Kind;

const char* verdict_name(RootVerdict v) {
  switch (v) {
    case RootVerdict::valid:
      return "valid";
    case RootVerdict::undefined:
      return "undefined";
    case RootVerdict::unstable:
      return "unstable";
    case RootVerdict::artefact:
      return "artefact";
    case RootVerdict::metastable:
      return "metastable";
    case RootVerdict::wrong_branch:
      return "wrong_branch";
  }
  return "?";
}

// The verdict a root must get, from the search alone: the stable one of the two physical roots
// is valid for every demand, the other is valid when its phase was asked for and otherwise
// metastable (or of the other phase than the one asked for); every other root is rejected.
RootVerdict expected_verdict(const root_reference::Isotherm& iso, const root_reference::Root& root,
                             PhaseDemand demand) {
  switch (root.kind) {
    case Kind::artefact:
    case Kind::overdense:
      return RootVerdict::artefact;
    case Kind::unstable:
      return RootVerdict::unstable;
    case Kind::liquid:
    case Kind::vapour:
      break;
  }
  if (root.v == iso.stable_v) return RootVerdict::valid;
  if (demand == PhaseDemand::liquid) {
    return root.kind == Kind::liquid ? RootVerdict::valid : RootVerdict::wrong_branch;
  }
  if (demand == PhaseDemand::vapour) {
    return root.kind == Kind::vapour ? RootVerdict::valid : RootVerdict::wrong_branch;
  }
  return RootVerdict::metastable;
}

struct IsothermCase {
  double P;  // Pa
  double t;  // deg C, below the critical temperature
  const char* what;
};

// Isotherms below the critical temperature, each away from the saturation line by more than the
// check's margin. Together their roots cover every verdict.
const IsothermCase kIsotherms[] = {
    {1e5, 25.0, "1 bar, 25 C: stable liquid, metastable vapour, unstable and artefact roots"},
    {1e5, 50.0, "1 bar, 50 C: the artefact root near 0.00332 m3/kg"},
    {1e5, 100.0, "1 bar, 100 C: liquid stable although the correlation calls it vapour"},
    {1e5, 110.0, "1 bar, 110 C: vapour stable, superheated liquid metastable"},
    {1e6, 200.0, "1 MPa, 200 C: compressed liquid and metastable vapour"},
    {5e6, 300.0, "5 MPa, 300 C: vapour stable, above the artefact range"},
    {20e6, 350.0, "20 MPa, 350 C: liquid, and a dense root beyond the spurious maximum"},
    {30e6, 350.0, "30 MPa, 350 C: only the liquid and the dense root"},
    {600.0, 0.5, "below the triple point: no saturation line to judge the side by"},
};

TEST(CheckRoot, EveryRootOfTheIsothermGetsTheVerdictOfItsPlace) {
  int rejected = 0;
  for (const IsothermCase& c : kIsotherms) {
    SCOPED_TRACE(c.what);
    const root_reference::Isotherm iso = root_reference::search(c.t, c.P);
    ASSERT_FALSE(iso.roots.empty());
    for (const root_reference::Root& root : iso.roots) {
      for (PhaseDemand demand : {PhaseDemand::stable, PhaseDemand::liquid, PhaseDemand::vapour}) {
        SCOPED_TRACE("v = " + std::to_string(root.v) + " demand " +
                     std::to_string(static_cast<int>(demand)));
        RootVerdict expected = expected_verdict(iso, root, demand);
        // Below the triple point the check has no saturation line: physical roots pass.
        if (c.t < hwprops::kTriplePointTemperature &&
            (expected == RootVerdict::metastable || expected == RootVerdict::wrong_branch)) {
          expected = RootVerdict::valid;
        }
        const hwprops::FreeEnergy z = hwprops::free_energy(c.t, root.v);
        const hwprops::RootCheck exact = hwprops::check_root(c.t, root.v, nullptr, demand);
        const hwprops::RootCheck fast = hwprops::check_root(c.t, root.v, &z, demand);
        EXPECT_STREQ(verdict_name(exact.verdict), verdict_name(expected));
        EXPECT_STREQ(verdict_name(fast.verdict), verdict_name(expected));
        if (expected != RootVerdict::valid) ++rejected;
      }
    }
  }
  EXPECT_GT(rejected, 0);
}

// Above the critical temperature the isotherm has one physical branch: its root is valid whatever
// phase was asked for; the dense root beyond the spurious maximum stays rejected.
TEST(CheckRoot, SupercriticalRootIsValidForEveryDemand) {
  struct Case {
    double P, t;
  };
  const Case cases[] = {{50e6, 450.0}, {25e6, 380.0}, {1e5, 500.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.P) + " Pa, " + std::to_string(c.t) + " C");
    const root_reference::Isotherm iso = root_reference::search(c.t, c.P);
    ASSERT_FALSE(std::isnan(iso.stable_v));
    for (PhaseDemand demand : {PhaseDemand::stable, PhaseDemand::liquid, PhaseDemand::vapour}) {
      const hwprops::FreeEnergy z = hwprops::free_energy(c.t, iso.stable_v);
      EXPECT_EQ(hwprops::check_root(c.t, iso.stable_v, &z, demand).verdict, RootVerdict::valid);
      EXPECT_EQ(hwprops::check_root(c.t, iso.stable_v, nullptr, demand).verdict,
                RootVerdict::valid);
    }
    for (const root_reference::Root& root : iso.roots) {
      if (root.kind == Kind::overdense) {
        EXPECT_EQ(hwprops::check_root(c.t, root.v, nullptr, PhaseDemand::stable).verdict,
                  RootVerdict::artefact);
      }
    }
  }
}

// Just outside the saturated volumes of the free energy (computed exactly) the state is valid
// and just inside it metastable, on the quick path (with the last evaluation) and on the exact
// one alike: the quick path's table of saturated volumes must not misplace a state near the line.
TEST(CheckRoot, StatesBesideTheSaturatedVolumes) {
  for (double t = 5.0; t <= 365.0; t += 5.0) {
    const hwprops::SaturatedStates sat = hwprops::saturation_at_temperature(t);
    ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok);
    struct Case {
      double v;
      RootVerdict verdict;
      const char* what;
    };
    const Case cases[] = {
        {sat.v_liquid * (1.0 - 1e-3), RootVerdict::valid, "liquid 0.1 % denser"},
        {sat.v_liquid * (1.0 - 3e-6), RootVerdict::valid, "liquid 3e-6 denser"},
        {sat.v_liquid * (1.0 + 1e-4), RootVerdict::metastable, "liquid 1e-4 lighter"},
        {sat.v_vapour * (1.0 - 1e-4), RootVerdict::metastable, "vapour 1e-4 denser"},
        {sat.v_vapour * (1.0 + 3e-6), RootVerdict::valid, "vapour 3e-6 lighter"},
        {sat.v_vapour * (1.0 + 1e-2), RootVerdict::valid, "vapour 1 % lighter"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(t) + " C, " + c.what);
      const hwprops::FreeEnergy z = hwprops::free_energy(t, c.v);
      EXPECT_EQ(hwprops::check_root(t, c.v, &z, PhaseDemand::stable).verdict, c.verdict);
      EXPECT_EQ(hwprops::check_root(t, c.v, nullptr, PhaseDemand::stable).verdict, c.verdict);
    }
  }
}

// States where the free energy has no value, and a last evaluation that is not finite.
TEST(CheckRoot, UndefinedStatesAreRejected) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  struct Case {
    double t, v;
    const char* what;
  };
  const Case cases[] = {
      {nan, 0.001, "temperature NaN"}, {25.0, nan, "volume NaN"},
      {inf, 0.001, "temperature inf"}, {25.0, inf, "volume inf"},
      {-273.15, 0.001, "exactly 0 K"}, {-300.0, 0.001, "below 0 K"},
      {25.0, 0.0, "zero volume"},      {25.0, -0.001, "negative volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hwprops::check_root(c.t, c.v, nullptr, PhaseDemand::stable).verdict,
              RootVerdict::undefined);
  }
  hwprops::FreeEnergy z = hwprops::free_energy(25.0, 0.0009);
  z.Z11 = nan;
  EXPECT_EQ(hwprops::check_root(25.0, 0.0009, &z, PhaseDemand::stable).verdict,
            RootVerdict::undefined);
}

// Thermally unstable states (cv = -T Z11 < 0) that the enthalpy-pressure solve reached far below
// the triple point, with dP/dv < 0: cv of -3.9e4 and -1.9e5 J/(kg K) there (computed from Z11).
TEST(CheckRoot, NegativeHeatCapacityIsUnstable) {
  const double states[][2] = {{-92.012768, 0.00090848}, {-78.23, 0.000999}};
  for (const auto& st : states) {
    SCOPED_TRACE(st[0]);
    const hwprops::FreeEnergy z = hwprops::free_energy(st[0], st[1]);
    ASSERT_GT(z.Z22, 0.0);
    ASSERT_GT(z.Z11, 0.0);
    for (PhaseDemand demand : {PhaseDemand::stable, PhaseDemand::liquid}) {
      EXPECT_EQ(hwprops::check_root(st[0], st[1], &z, demand).verdict, RootVerdict::unstable);
      EXPECT_EQ(hwprops::check_root(st[0], st[1], nullptr, demand).verdict, RootVerdict::unstable);
    }
  }
}

// The phase selector's demand: only 100 and 200 force a phase, and never for the pairs that fix
// the volume (they do not read L).
TEST(PhaseDemand, FromTheSelector) {
  struct Case {
    std::int32_t L;
    bool fixes_volume;
    PhaseDemand demand;
  };
  const Case cases[] = {
      {100, false, PhaseDemand::liquid}, {200, false, PhaseDemand::vapour},
      {0, false, PhaseDemand::stable},   {-5, false, PhaseDemand::stable},
      {101, false, PhaseDemand::stable}, {100, true, PhaseDemand::stable},
      {200, true, PhaseDemand::stable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.L);
    EXPECT_EQ(hwprops::phase_demand(c.L, c.fixes_volume), c.demand);
  }
}

}  // namespace
