// The Helmholtz free energy: reference values, the argument order of ZEPFE1, the exact singular
// points of the temperature factors, the density replacement at rho = rho_a, the undefined
// domain and the consistency of each analytic derivative with the function below it.
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "printed_reference.h"

namespace {

using hwprops::FreeEnergy;
using hwprops::free_energy;

std::array<double, 6> outputs(const FreeEnergy& f) { return {f.Z, f.Z1, f.Z2, f.Z11, f.Z12, f.Z22}; }

constexpr std::array<const char*, 6> kNames{"Z", "Z1", "Z2", "Z11", "Z12", "Z22"};

struct ReferenceState {
  const char* name;
  double t, v;
  FreeEnergy expected;
};

// Compressed liquid, vapour near the normal boiling point, liquid at 300 deg C and a
// supercritical state.
constexpr ReferenceState kReference[] = {
    {"Liquid25C", 25, 0.0009,
     {-3314.864061, -309.9487007, -13050360.07, -14.00571311, -465693.91, 2.462175239e12}},
    {"Vapour100C", 100, 1.5,
     {-207681.9178, -6790.603307, -101629.9416, -3.854478812, -289.0927913, 66639.95737}},
    {"Liquid300C", 300, 0.00125,
     {-510675.399, -3107.195049, -14862694.41, -5.147179868, -1061682.253, 2.84187706e11}},
    {"Supercritical500C", 500, 0.02,
     {-1816514.473, -6001.559664, -14153407.25, -2.431388989, -25567.82941, 619868022.4}},
};

void PrintTo(const ReferenceState& c, std::ostream* os) { *os << c.name; }

class FreeEnergyReference : public ::testing::TestWithParam<ReferenceState> {};

TEST_P(FreeEnergyReference, SixOutputsToTenDigits) {
  const ReferenceState& c = GetParam();
  const auto got = outputs(free_energy(c.t, c.v));
  const auto want = outputs(c.expected);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(kNames[i]);
    EXPECT_PRINTED(got[i], want[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FreeEnergyReference, ::testing::ValuesIn(kReference),
                         [](const auto& info) { return std::string(info.param.name); });

// The facade writes Z, Z1, Z2, Z11, Z12, Z22 in that order: swapping Z2 (the negative pressure)
// and Z11 shows at once in the printed values.
TEST(ZEPFE1, WritesTheSixOutputsInArgumentOrder) {
  const double t = 25;
  const double v = 0.0009;
  constexpr double kSentinel = 12345.0;
  double z = kSentinel, z1 = kSentinel, z2 = kSentinel, z11 = kSentinel, z12 = kSentinel,
         z22 = kSentinel;
  ZEPFE1(t, v, z, z1, z2, z11, z12, z22);
  EXPECT_PRINTED(z2, -13050360.07);
  EXPECT_PRINTED(z11, -14.00571311);
  const FreeEnergy core = free_energy(t, v);
  EXPECT_EQ(z, core.Z);
  EXPECT_EQ(z1, core.Z1);
  EXPECT_EQ(z2, core.Z2);
  EXPECT_EQ(z11, core.Z11);
  EXPECT_EQ(z12, core.Z12);
  EXPECT_EQ(z22, core.Z22);
  EXPECT_EQ(t, 25.0);
  EXPECT_EQ(v, 0.0009);
}

// A caller may hand the same variable as input and output: the inputs are read before any
// output is written.
TEST(ZEPFE1, InputPassedAgainAsOutput) {
  double t = 100;
  const double v = 1.5;
  double z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  ZEPFE1(t, v, t, z1, z2, z11, z12, z22);
  const FreeEnergy core = free_energy(100, 1.5);
  EXPECT_EQ(t, core.Z);
  EXPECT_EQ(z1, core.Z1);
  EXPECT_EQ(z22, core.Z22);
}

// Nothing that moves a result survives from one call to the next: the same (t, v) gives the same
// bits whatever was evaluated in between (the evaluation keeps std::pow's temperature powers of
// the thread's last few temperatures: the second call at 300 C, where std::pow rounds one of them
// away from the nearest double, may take them kept).
TEST(FreeEnergy, RepeatedCallsAreBitwiseIdentical) {
  const auto first = outputs(free_energy(300, 0.00125));
  for (const ReferenceState& other : kReference) {
    free_energy(other.t, other.v);
  }
  free_energy(-300, -1);
  free_energy(100, 1.0 / 700);
  const auto again = outputs(free_energy(300, 0.00125));
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(kNames[i]);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(first[i]), std::bit_cast<std::uint64_t>(again[i]));
  }
}

// The temperature factors divide by dtau = tau - tau_a(j). The two temperatures below give
// tau = 1000/T exactly 1.553 (the j = 1 factor, whose exponent is -1) and exactly 2.53 (columns
// 2 to 7, where P' and P'' are 0/0 as written); there the limits stand in. The limit must be
// finite, must raise no division-by-zero or invalid flag, and must continue its neighbours.
struct SingularPoint {
  const char* name;
  double t;
  double tau;
  double step;       // K, the distance of the neighbours
  double tolerance;  // relative, on (f(t - step) + f(t + step))/2 against f(t)
};

constexpr SingularPoint kSingular[] = {
    // Near tau_c the arrangement Q_tau = d*S1 + S0 cancels two terms of size q/d (and Q_tautau
    // two of size q/d^2), so the neighbours stand 0.01 K away: there that rounding noise and the
    // O(step^2) term of the midpoint both stay below 1e-6.
    {"TauC", 0x1.72c3d7404168ep+8, 1.553, 0.01, 1e-6},
    // Near tau = 2.53 nothing cancels and the neighbours can be as close as 1e-6 K.
    {"Tau253", 0x1.e86d7ba625a47p+6, 2.53, 1e-6, 1e-12},
};

TEST(FreeEnergy, ExactSingularTemperaturesTakeTheLimit) {
  for (const SingularPoint& s : kSingular) {
    ASSERT_EQ(NUMCON.E3 / (s.t + NUMCON.TZERO), s.tau) << s.name;
    for (const double v : {0.0015, 0.05, 1.0 / 700}) {
      SCOPED_TRACE(std::string(s.name) + " at v = " + std::to_string(v));
      std::feclearexcept(FE_ALL_EXCEPT);
      const auto at = outputs(free_energy(s.t, v));
      EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
      const auto below = outputs(free_energy(s.t - s.step, v));
      const auto above = outputs(free_energy(s.t + s.step, v));
      for (std::size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        ASSERT_TRUE(std::isfinite(at[i]));
        const double mid = (below[i] + above[i]) / 2;
        EXPECT_NEAR(at[i], mid, s.tolerance * std::fabs(mid));
      }
    }
  }
}

// At rho exactly rho_a(j) the density difference is replaced by 1e-20, so the derivatives of the
// running power stay defined; the results continue those at v -/+ 1e-12 m3/kg.
TEST(FreeEnergy, DensityEqualToReferenceDensity) {
  struct Case {
    double v, rho;
  };
  for (const Case c : {Case{1.0 / 700, 0.7}, Case{1.0 / 1100, 1.1}}) {
    SCOPED_TRACE(c.rho);
    ASSERT_EQ(NUMCON.ONE / (NUMCON.E3 * c.v), c.rho);
    const auto at = outputs(free_energy(100, c.v));
    const auto below = outputs(free_energy(100, c.v - 1e-12));
    const auto above = outputs(free_energy(100, c.v + 1e-12));
    for (std::size_t i = 0; i < at.size(); ++i) {
      SCOPED_TRACE(kNames[i]);
      ASSERT_TRUE(std::isfinite(at[i]));
      const double mid = (below[i] + above[i]) / 2;
      EXPECT_NEAR(at[i], mid, 1e-10 * std::fabs(mid));
    }
  }
  const FreeEnergy f = free_energy(100, 1.0 / 700);
  EXPECT_PRINTED(f.Z, -74361.2831);
  EXPECT_PRINTED(f.Z2, -268658168.9);
}

// Outside T > 0 K and v > 0 every output is a quiet NaN, without a division by zero or an
// invalid operation on the way.
TEST(FreeEnergy, UndefinedStatesGiveNaN) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double t, v;
  };
  constexpr Case kCases[] = {
      {"absolute zero", -273.15, 0.001},
      {"below absolute zero", -500, 0.001},
      {"zero volume", 25, 0.0},
      {"negative zero volume", 25, -0.0},
      {"negative volume", 25, -0.001},
      {"density overflows", 25, 5e-324},
      {"temperature NaN", kNaN, 0.001},
      {"volume NaN", 25, kNaN},
      {"temperature infinite", kInf, 0.001},
      {"temperature minus infinity", -kInf, 0.001},
      {"volume infinite", 25, kInf},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto got = outputs(free_energy(c.t, c.v));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID));
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(std::isnan(got[i])) << kNames[i] << " = " << got[i];
    }
  }
}

// Each analytic derivative against a central difference of the output one order below it, in
// liquid, vapour and supercritical states. A wrong factor or sign in any derivative formula shows
// here, where the reference values could miss a state that they do not sample.
TEST(FreeEnergy, DerivativesMatchCentralDifferences) {
  struct State {
    const char* name;
    double t, v;
  };
  constexpr State kStates[] = {
      {"liquid 25 C", 25, 0.0009},        {"liquid 300 C", 300, 0.00125},
      {"liquid 200 C", 200, 0.00105},     {"vapour 100 C", 100, 1.5},
      {"vapour 300 C", 300, 0.05},        {"supercritical 500 C", 500, 0.02},
      {"supercritical 400 C", 400, 0.005}, {"supercritical 800 C", 800, 0.1},
  };
  // Z is a sum of terms much larger than itself; its rounding noise divided by the step, and the
  // O(step^2) term, leave differences of up to about 1e-7 relative with these steps.
  constexpr double kRelative = 1e-6;
  for (const State& s : kStates) {
    SCOPED_TRACE(s.name);
    const double ht = 1e-3;
    const double hv = 1e-5 * s.v;
    const FreeEnergy f = free_energy(s.t, s.v);
    const FreeEnergy tp = free_energy(s.t + ht, s.v);
    const FreeEnergy tm = free_energy(s.t - ht, s.v);
    const FreeEnergy vp = free_energy(s.t, s.v + hv);
    const FreeEnergy vm = free_energy(s.t, s.v - hv);
    struct Check {
      const char* what;
      double analytic, numeric;
    };
    const Check checks[] = {
        {"Z1 = dZ/dT", f.Z1, (tp.Z - tm.Z) / (2 * ht)},
        {"Z2 = dZ/dv", f.Z2, (vp.Z - vm.Z) / (2 * hv)},
        {"Z11 = dZ1/dT", f.Z11, (tp.Z1 - tm.Z1) / (2 * ht)},
        {"Z12 = dZ1/dv", f.Z12, (vp.Z1 - vm.Z1) / (2 * hv)},
        {"Z12 = dZ2/dT", f.Z12, (tp.Z2 - tm.Z2) / (2 * ht)},
        {"Z22 = dZ2/dv", f.Z22, (vp.Z2 - vm.Z2) / (2 * hv)},
    };
    for (const Check& c : checks) {
      EXPECT_NEAR(c.analytic, c.numeric, kRelative * std::fabs(c.analytic)) << c.what;
    }
  }
}

}  // namespace
