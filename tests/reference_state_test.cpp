// Reference states of energy and entropy: each reference's defining state has its zeros, the same
// state reads in every reference with constant offsets of u, h and s (and a + b T of the
// Helmholtz energy) while nothing else moves, given values in a reference solve back to the same
// state through every pair that gives an energy or entropy, and the equation's own reference is
// the calls without one, bit for bit. On both equations.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/hwprops_c.h>
#include <hwprops/reference.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Phase;
using hwprops::Reference;
using hwprops::Result;
using hwprops::SaturatedStates;
using hwprops::SaturationStatus;
using hwprops::State;
using hwprops::Status;

constexpr Equation kEquations[] = {Equation::library, Equation::iapws2017};

// A custom reference far from both equations' own zeros.
const Reference kCustom = Reference::custom(50.0, 1.0e6, 123456.0, -55.5);

const Reference kReferences[] = {Reference{}, Reference::triple_point_liquid(),
                                 Reference::normal_boiling_point(), kCustom};

std::string name_of(Equation e, const Reference& r) {
  static const char* kinds[] = {"own", "triple_point_liquid", "normal_boiling_point", "custom"};
  return std::string(e == Equation::library ? "library" : "iapws2017") + ", " +
         kinds[static_cast<int>(r.kind)];
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ReferenceStates, EachDefiningStateHasItsZeros) {
  for (const Equation e : kEquations) {
    SCOPED_TRACE(e == Equation::library ? "library" : "iapws2017");
    const double t_triple = e == Equation::library ? 3.82 : 276.969 - 273.15;
    const SaturatedStates triple =
        hwprops::saturation_at_temperature(t_triple, e, Reference::triple_point_liquid());
    ASSERT_EQ(triple.status, SaturationStatus::ok);
    EXPECT_EQ(triple.u_liquid, 0.0);
    EXPECT_EQ(triple.s_liquid, 0.0);
    const SaturatedStates nbp =
        hwprops::saturation_at_pressure(101325.0, e, Reference::normal_boiling_point());
    ASSERT_EQ(nbp.status, SaturationStatus::ok);
    EXPECT_EQ(nbp.h_liquid, 0.0);
    EXPECT_EQ(nbp.s_liquid, 0.0);
    // The normal boiling point itself: near 101.4 deg C for heavy water.
    EXPECT_NEAR(nbp.t, 101.4, 0.1);
    const Result custom = hwprops::solve(e, Pair::pressure_temperature, kCustom.p, kCustom.t,
                                         Phase::automatic, {}, kCustom);
    ASSERT_EQ(custom.status, Status::ok);
    EXPECT_NEAR(custom.state.enthalpy, kCustom.h, 1e-9 * std::fabs(kCustom.h));
    EXPECT_NEAR(custom.state.entropy, kCustom.s, 1e-9 * std::fabs(kCustom.s));
    // The 2017 equation's own zero is the release's: its triple-point offsets are rounding.
    if (e == Equation::iapws2017) {
      const hwprops::ReferenceOffsets o =
          hwprops::reference_offsets(e, Reference::triple_point_liquid());
      EXPECT_NEAR(o.energy, 0.0, 1e-6);
      EXPECT_NEAR(o.entropy, 0.0, 1e-8);
    }
  }
}

// States across the phases: a compressed liquid, a vapour, a supercritical fluid, a mixture.
struct Sample {
  Pair pair;
  double x1, x2;
};
const Sample kSamples[] = {
    {Pair::pressure_temperature, 5.0e6, 40.0},
    {Pair::pressure_temperature, 2.0e5, 250.0},
    {Pair::pressure_temperature, 3.0e7, 500.0},
    {Pair::pressure_quality, 1.0e6, 0.3},
};

TEST(ReferenceStates, TheSameStateDiffersByConstantsAndNothingElseMoves) {
  for (const Equation e : kEquations) {
    for (const Reference& ref : kReferences) {
      SCOPED_TRACE(name_of(e, ref));
      const hwprops::ReferenceOffsets o = hwprops::reference_offsets(e, ref);
      ASSERT_TRUE(o.ok);
      for (const Sample& c : kSamples) {
        const Result own = hwprops::solve(e, c.pair, c.x1, c.x2);
        const Result in = hwprops::solve(e, c.pair, c.x1, c.x2, Phase::automatic, {}, ref);
        ASSERT_EQ(in.status, own.status);
        const State& a = own.state;
        const State& b = in.state;
        const double T = a.temperature + 273.15;
        const double scale = std::fabs(a.enthalpy) + std::fabs(o.energy);
        EXPECT_NEAR(b.enthalpy - a.enthalpy, o.energy, 1e-12 * scale);
        EXPECT_NEAR(b.internal_energy - a.internal_energy, o.energy, 1e-12 * scale);
        EXPECT_NEAR(b.entropy - a.entropy, o.entropy,
                    1e-12 * (std::fabs(a.entropy) + std::fabs(o.entropy)));
        // The Helmholtz energy stays u - T s in the reference.
        EXPECT_NEAR(b.helmholtz_energy, b.internal_energy - T * b.entropy,
                    1e-11 * (std::fabs(b.internal_energy) + std::fabs(T * b.entropy)));
        // Temperature, pressure, volume and every derivative keep their bits.
        for (double State::*m : {&State::temperature, &State::pressure, &State::volume,
                                 &State::cp, &State::cv, &State::speed_of_sound,
                                 &State::dv_dh_at_p, &State::ds_dp_at_v, &State::du_dp_at_v}) {
          EXPECT_TRUE(same_bits(b.*m, a.*m));
        }
        if (own.status == Status::two_phase) {
          EXPECT_NEAR(in.saturation.h_vapour - own.saturation.h_vapour, o.energy, 1e-12 * scale);
          EXPECT_NEAR(in.saturation.u_liquid - own.saturation.u_liquid, o.energy, 1e-12 * scale);
          EXPECT_NEAR(in.saturation.s_vapour - own.saturation.s_vapour, o.entropy, 1e-9);
          EXPECT_TRUE(same_bits(in.saturation.dhdp_vapour, own.saturation.dhdp_vapour));
          EXPECT_TRUE(same_bits(in.quality, own.quality));
        }
        const State at_in = hwprops::at(a.temperature, a.volume, e, ref);
        const State at_own = hwprops::at(a.temperature, a.volume, e);
        EXPECT_NEAR(at_in.entropy - at_own.entropy, o.entropy, 1e-9);
        EXPECT_TRUE(same_bits(at_in.pressure, at_own.pressure));
      }
    }
  }
}

// Given values in the reference solve back to the same state through every pair that gives an
// energy, an enthalpy or an entropy, and come back as given.
TEST(ReferenceStates, RoundTripsThroughEveryEnergyAndEntropyPair) {
  struct Given {
    Pair pair;
    double State::*q1;
    double State::*q2;
  };
  const Given pairs[] = {
      {Pair::pressure_energy, &State::pressure, &State::internal_energy},
      {Pair::pressure_entropy, &State::pressure, &State::entropy},
      {Pair::enthalpy_pressure, &State::enthalpy, &State::pressure},
      {Pair::enthalpy_volume, &State::enthalpy, &State::volume},
      {Pair::energy_volume, &State::internal_energy, &State::volume},
      {Pair::temperature_enthalpy, &State::temperature, &State::enthalpy},
      {Pair::temperature_entropy, &State::temperature, &State::entropy},
      {Pair::temperature_energy, &State::temperature, &State::internal_energy},
      {Pair::volume_entropy, &State::volume, &State::entropy},
      {Pair::enthalpy_entropy, &State::enthalpy, &State::entropy},
  };
  for (const Equation e : kEquations) {
    for (const Reference& ref : kReferences) {
      SCOPED_TRACE(name_of(e, ref));
      for (const Sample& c : kSamples) {
        const Result base = hwprops::solve(e, c.pair, c.x1, c.x2, Phase::automatic, {}, ref);
        const Result base_own = hwprops::solve(e, c.pair, c.x1, c.x2);
        ASSERT_TRUE(base.status == Status::ok || base.status == Status::two_phase);
        const State& s = base.state;
        for (const Given& g : pairs) {
          SCOPED_TRACE(static_cast<int>(g.pair));
          const double x1 = s.*g.q1, x2 = s.*g.q2;
          const Result r = hwprops::solve(e, g.pair, x1, x2, Phase::automatic, {}, ref);
          // The same given values in the equation's own zero: the same state, whichever of
          // several the pair has (temperature with enthalpy also meets a mixture of low quality
          // near a compressed liquid).
          const Result own =
              hwprops::solve(e, g.pair, base_own.state.*g.q1, base_own.state.*g.q2);
          ASSERT_EQ(r.status, own.status) << r.message;
          EXPECT_NEAR(r.state.temperature, own.state.temperature, 1e-9 * (s.temperature + 273.15));
          EXPECT_NEAR(r.state.volume, own.state.volume, 1e-9 * own.state.volume);
          if (!own.multiple_states) {
            EXPECT_EQ(r.status, base.status);
            EXPECT_NEAR(r.state.temperature, s.temperature, 1e-8 * (s.temperature + 273.15));
            EXPECT_NEAR(r.state.volume, s.volume, 1e-8 * s.volume);
          }
          EXPECT_NEAR(r.state.*g.q1, x1, 1e-9 * std::fabs(x1) + 1e-6);
          EXPECT_NEAR(r.state.*g.q2, x2, 1e-9 * std::fabs(x2) + 1e-6);
        }
      }
    }
  }
}

// The equation's own reference is the call without a reference, to the last bit: solve, at, the
// saturation functions and the batches.
TEST(ReferenceStates, OwnReferenceKeepsEveryBit) {
  const std::vector<double> p = {1.0e5, 1.0e6, 2.0e7}, t = {25.0, 179.0, 600.0};
  for (const Equation e : kEquations) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const Result a = hwprops::solve(e, Pair::pressure_temperature, p[i], t[i]);
      const Result b =
          hwprops::solve(e, Pair::pressure_temperature, p[i], t[i], Phase::automatic, {}, {});
      EXPECT_TRUE(same_bits(a.state.enthalpy, b.state.enthalpy) &&
                  same_bits(a.state.helmholtz_energy, b.state.helmholtz_energy));
      const SaturatedStates sa = hwprops::saturation_at_pressure(p[i], e);
      const SaturatedStates sb = hwprops::saturation_at_pressure(p[i], e, Reference{});
      EXPECT_TRUE(same_bits(sa.s_vapour, sb.s_vapour) && same_bits(sa.u_liquid, sb.u_liquid));
    }
  }
}

// A batch in a reference is its elements' solves in it, and the C calls are the C++ ones.
TEST(ReferenceStates, BatchesAndTheCInterfaceReadTheSameReference) {
  const std::vector<double> h = {2.0e5, 1.2e6, 2.9e6}, p = {1.0e6, 1.0e6, 1.0e6};
  for (const Equation e : kEquations) {
    for (const Reference& ref : kReferences) {
      SCOPED_TRACE(name_of(e, ref));
      std::vector<double> t(3), s(3), sat_h(3);
      std::vector<Status> status(3);
      hwprops::SolveColumns out;
      out.state[hwprops::field_index("temperature")] = t;
      out.state[hwprops::field_index("entropy")] = s;
      for (std::size_t k = 0; k < hwprops::kSaturationFieldCount; ++k) {
        if (std::string(hwprops::kSaturationFields[k].name) == "h_vapour") out.saturation[k] = sat_h;
      }
      out.status = status;
      hwprops::solve_many(e, Pair::enthalpy_pressure, h, p, out, Phase::automatic, {}, 1, ref);
      const hwprops_reference cref{static_cast<int>(ref.kind), ref.t, ref.p, ref.h, ref.s};
      for (std::size_t i = 0; i < h.size(); ++i) {
        const Result r =
            hwprops::solve(e, Pair::enthalpy_pressure, h[i], p[i], Phase::automatic, {}, ref);
        EXPECT_EQ(status[i], r.status);
        EXPECT_TRUE(same_bits(t[i], r.state.temperature) && same_bits(s[i], r.state.entropy));
        EXPECT_TRUE(same_bits(sat_h[i], r.saturation.h_vapour));
        hwprops_result c;
        hwprops_ref_solve(static_cast<int>(e), &cref, HWPROPS_ENTHALPY_PRESSURE, h[i], p[i],
                          HWPROPS_PHASE_AUTOMATIC, nullptr, nullptr, &c);
        EXPECT_TRUE(same_bits(c.state.entropy, r.state.entropy) &&
                    same_bits(c.saturation.s_liquid, r.saturation.s_liquid));
      }
      hwprops_saturation cs;
      ASSERT_EQ(hwprops_ref_saturation_at_temperature(static_cast<int>(e), &cref, 100.0, &cs),
                HWPROPS_OK);
      EXPECT_TRUE(
          same_bits(cs.h_liquid, hwprops::saturation_at_temperature(100.0, e, ref).h_liquid));
      hwprops_state st;
      ASSERT_EQ(hwprops_ref_at(static_cast<int>(e), &cref, 25.0, 0.0009, &st), HWPROPS_OK);
      EXPECT_TRUE(same_bits(st.enthalpy, hwprops::at(25.0, 0.0009, e, ref).enthalpy));
    }
  }
}

// A reference with no state behind it is refused everywhere, by name; a failed solve in a
// reference names the caller's given values, not the equation's own.
TEST(ReferenceStates, UnusableReferencesAreRefusedAndMessagesNameTheGivenValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Reference unusable[] = {
      Reference::custom(nan, 1e5, 0.0, 0.0),
      Reference::custom(25.0, 1e5, std::numeric_limits<double>::infinity(), 0.0),
      Reference::custom(2000.0, 1e5, 0.0, 0.0),  // outside both equations' range
      Reference{static_cast<Reference::Kind>(7)},
  };
  for (const Equation e : kEquations) {
    for (const Reference& ref : unusable) {
      EXPECT_FALSE(hwprops::reference_offsets(e, ref).ok);
      const Result r =
          hwprops::solve(e, Pair::pressure_temperature, 1e5, 25.0, Phase::automatic, {}, ref);
      EXPECT_EQ(r.status, Status::invalid_input);
      EXPECT_NE(r.message.find("reference"), std::string::npos) << r.message;
      EXPECT_TRUE(std::isnan(r.state.enthalpy));
      const State s = hwprops::at(25.0, 0.0009, e, ref);
      EXPECT_TRUE(std::isnan(s.pressure) && s.unstable);
      EXPECT_EQ(hwprops::saturation_at_temperature(100.0, e, ref).status,
                SaturationStatus::invalid_input);
      EXPECT_EQ(hwprops::saturation_at_pressure(1e5, e, ref).status,
                SaturationStatus::invalid_input);
      const hwprops_reference cref{static_cast<int>(ref.kind), ref.t, ref.p, ref.h, ref.s};
      hwprops_state cs;
      EXPECT_EQ(hwprops_ref_at(static_cast<int>(e), &cref, 25.0, 0.0009, &cs),
                HWPROPS_INVALID_INPUT);
    }
    // An enthalpy far above the range's, given in the custom reference.
    const Result r = hwprops::solve(e, Pair::enthalpy_pressure, 9.87654321e7, 1e5,
                                    Phase::automatic, {}, kCustom);
    EXPECT_NE(r.status, Status::ok);
    EXPECT_NE(r.message.find("x1 = 98765432.1, x2 = 100000:"), std::string::npos) << r.message;
  }
  // An unknown equation is refused as without a reference.
  const Result r = hwprops::solve(static_cast<Equation>(5), Pair::pressure_temperature, 1e5, 25.0,
                                  Phase::automatic, {}, Reference::normal_boiling_point());
  EXPECT_EQ(r.status, Status::invalid_input);
  EXPECT_NE(r.message.find("unknown equation"), std::string::npos);
}

}  // namespace
