// The thermodynamic relations: reference states, the output order of ZEPDR1, the states where a
// divisor is exactly zero, and the state properties that each program reports by input pair.
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "printed_reference.h"

namespace {

using hwprops::FreeEnergy;
using hwprops::free_energy;
using hwprops::relations;
using hwprops::Relations;
using hwprops::StateProperties;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every reported quantity by its printed label.
std::map<std::string, double> by_label(const Relations& r) {
  const StateProperties& s = r.state;
  const hwprops::Derivatives& d = r.derivatives;
  return {{"T", s.T},           {"P", s.P},           {"V", s.V},           {"A", s.A},
          {"S", s.S},           {"U", s.U},           {"H", s.H},           {"DVDHCP", d.DVDHCP},
          {"DVDPCH", d.DVDPCH}, {"DPDTCV", d.DPDTCV}, {"DPDVCT", d.DPDVCT}, {"DPDVCS", d.DPDVCS},
          {"DSDTCV", d.DSDTCV}, {"DSDPCT", d.DSDPCT}, {"DSDPCV", d.DSDPCV}, {"DSDVCP", d.DSDVCP},
          {"DHDTCP", d.DHDTCP}, {"DHDVCT", d.DHDVCT}, {"DHDPCV", d.DHDPCV}, {"DTDPCH", d.DTDPCH},
          {"ACVEL", d.ACVEL},   {"CP", d.CP},         {"CV", d.CV},         {"ISENEX", d.ISENEX}};
}

Relations at(double t, double v) { return relations(t, v, free_energy(t, v)); }

struct ReferenceState {
  const char* name;
  double t, v;
  std::vector<std::pair<const char*, double>> expected;
};

const std::vector<ReferenceState>& reference_states() {
  static const std::vector<ReferenceState> kStates{
      {"Liquid25C", 25, 0.0009,
       {{"P", 13050360.07},
        {"S", 309.9487007},
        {"U", 89096.34106},
        {"H", 100841.6651},
        {"CP", 4202.064709},
        {"CV", 4175.803364},
        {"DPDVCS", -2.477659693e12},
        {"DTDPCH", -2.007603879e-7},
        {"ACVEL", 1416.652516},
        {"ISENEX", 170.8683678}}},
      {"Vapour100C", 100, 1.5,
       {{"P", 101629.9416},
        {"U", 2326231.706},
        {"H", 2478676.619},
        {"CP", 1906.274423},
        {"CV", 1438.298769},
        {"DTDPCH", 6.23064388e-5},
        {"ACVEL", 445.7863543},
        {"ISENEX", 1.303588756}}},
      // Inside the two-phase region: mechanically unstable, everything is still reported.
      {"Unstable300C", 300, 0.0018, {{"P", -4594929.022}, {"CP", 2524.678347}}},
  };
  return kStates;
}

TEST(Relations, ReferenceStates) {
  for (const ReferenceState& c : reference_states()) {
    SCOPED_TRACE(c.name);
    const auto got = by_label(at(c.t, c.v));
    for (const auto& [label, value] : c.expected) {
      SCOPED_TRACE(label);
      EXPECT_PRINTED(got.at(label), value);
    }
  }
}

// A mechanically unstable state (w2 < 0) has acoustic velocity 0, taken without a square root.
TEST(Relations, UnstableStateHasZeroAcousticVelocity) {
  const Relations r = at(300, 0.0018);
  EXPECT_GT(r.derivatives.DPDVCT, 0.0);
  EXPECT_EQ(r.derivatives.ACVEL, 0.0);
  EXPECT_FALSE(std::signbit(r.derivatives.ACVEL));
  for (const auto& [label, value] : by_label(r)) {
    EXPECT_TRUE(std::isfinite(value)) << label;
  }
}

// The reference solves of the pair solvers give the state to twelve significant digits; the
// relations at that (t, v) must reproduce them.
TEST(Relations, StateToTwelveDigits) {
  struct Case {
    const char* name;
    double t, v, P, U, S, H;
  };
  constexpr Case kCases[] = {
      {"vapour", 300, 0.05, 4196985.38917, 2534511.85186, 5904.31150013, 2744361.12131},
      {"liquid", 250, 0.0011, 25332525.6864, 1021609.51478, 2648.70669901, 1049475.29303},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const StateProperties s = at(c.t, c.v).state;
    for (const auto& [got, want] : {std::pair{s.P, c.P}, {s.U, c.U}, {s.S, c.S}, {s.H, c.H}}) {
      EXPECT_NEAR(got, want, hwtest::half_unit(want, 12));
    }
  }
}

TEST(Relations, CpAndDhdtcpAreTheSameValue) {
  for (const auto& [t, v] : {std::pair{25.0, 0.0009}, {100.0, 1.5}, {300.0, 0.0018},
                             {500.0, 0.02}, {370.0, 0.003}}) {
    const Relations r = at(t, v);
    EXPECT_EQ(r.derivatives.CP, r.derivatives.DHDTCP) << t << " " << v;
  }
}

// ZEPDR1 writes T, P, V, A, S, U, H and then the derivative set in the order the calculator
// lists it; each output must be the one of its own name.
TEST(ZEPDR1, WritesEveryOutputUnderItsOwnName) {
  const double t = 25;
  const double v = 0.0009;
  const FreeEnergy z = free_energy(t, v);
  constexpr double kSentinel = -777.0;
  double TS = kSentinel, P = kSentinel, VS = kSentinel, A = kSentinel, S = kSentinel,
         U = kSentinel, H = kSentinel, DVDHCP = kSentinel, DVDPCH = kSentinel, DPDTCV = kSentinel,
         DPDVCT = kSentinel, DPDVCS = kSentinel, DSDTCV = kSentinel, DSDPCT = kSentinel,
         DSDPCV = kSentinel, DSDVCP = kSentinel, DHDTCP = kSentinel, DHDVCT = kSentinel,
         DHDPCV = kSentinel, DTDPCH = kSentinel, ACVEL = kSentinel, CP = kSentinel,
         CV = kSentinel, ISENEX = kSentinel;
  ZEPDR1(t, v, z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22, TS, P, VS, A, S, U, H, DVDHCP, DVDPCH, DPDTCV,
         DPDVCT, DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP, DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL, CP,
         CV, ISENEX);
  const std::map<std::string, double> facade{
      {"T", TS},           {"P", P},           {"V", VS},           {"A", A},
      {"S", S},            {"U", U},           {"H", H},            {"DVDHCP", DVDHCP},
      {"DVDPCH", DVDPCH},  {"DPDTCV", DPDTCV}, {"DPDVCT", DPDVCT}, {"DPDVCS", DPDVCS},
      {"DSDTCV", DSDTCV},  {"DSDPCT", DSDPCT}, {"DSDPCV", DSDPCV}, {"DSDVCP", DSDVCP},
      {"DHDTCP", DHDTCP},  {"DHDVCT", DHDVCT}, {"DHDPCV", DHDPCV}, {"DTDPCH", DTDPCH},
      {"ACVEL", ACVEL},    {"CP", CP},         {"CV", CV},          {"ISENEX", ISENEX}};
  for (const auto& [label, value] : by_label(relations(t, v, z))) {
    EXPECT_EQ(facade.at(label), value) << label;
  }
  EXPECT_EQ(TS, 25.0);
  EXPECT_PRINTED(P, 13050360.07);
  EXPECT_PRINTED(DTDPCH, -2.007603879e-7);
  EXPECT_PRINTED(ACVEL, 1416.652516);
}

// A caller may hand its own state variables back as outputs (T as TS, V as VS, Z2 as P): every
// input is read before any output is written, so the results are those of a call with separate
// outputs.
TEST(ZEPDR1, InputsPassedBackAsOutputsAreReadFirst) {
  const double t0 = 250.0;
  const double v0 = 0.0011;
  const FreeEnergy z0 = free_energy(t0, v0);
  double t = t0, v = v0, z = z0.Z, z1 = z0.Z1, z2 = z0.Z2, z11 = z0.Z11, z12 = z0.Z12,
         z22 = z0.Z22;
  double A, S, U, H, DVDHCP, DVDPCH, DPDTCV, DPDVCT, DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP,
      DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL, CP, CV, ISENEX;
  ZEPDR1(t, v, z, z1, z2, z11, z12, z22, t, z2, v, A, S, U, H, DVDHCP, DVDPCH, DPDTCV, DPDVCT,
         DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP, DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL, CP, CV,
         ISENEX);
  const Relations r = relations(t0, v0, z0);
  EXPECT_EQ(t, r.state.T);
  EXPECT_EQ(z2, r.state.P);
  EXPECT_EQ(v, r.state.V);
  EXPECT_EQ(U, r.state.U);
  EXPECT_EQ(H, r.state.H);
  EXPECT_EQ(DVDPCH, r.derivatives.DVDPCH);
  EXPECT_EQ(DHDVCT, r.derivatives.DHDVCT);
  EXPECT_EQ(DTDPCH, r.derivatives.DTDPCH);
  EXPECT_EQ(ACVEL, r.derivatives.ACVEL);
  EXPECT_EQ(ISENEX, r.derivatives.ISENEX);
}

// States with a divisor exactly zero. Where the quantity is finite it must come out finite and
// equal to its limit (checked against an independent expression of it); where it is truly
// infinite the IEEE infinity stands. The nearly-zero rows show that the finite values continue
// the usual arrangement.
struct Expect {
  const char* label;
  enum Kind { kValue, kInfinite } kind;
  double value;      // for kValue
  double tolerance;  // relative
};

struct ZeroDivisorCase {
  const char* name;
  FreeEnergy z;
  std::vector<Expect> expected;
};

TEST(Relations, ZeroDivisors) {
  const double t = 25;
  const double v = 0.0009;
  const double T = t + 273.15;
  const FreeEnergy base = free_energy(t, v);
  const double Z11 = base.Z11;
  const double Z12 = base.Z12;
  const double Z22 = base.Z22;

  FreeEnergy z12_zero = base;
  z12_zero.Z12 = 0.0;
  FreeEnergy z12_tiny = base;
  z12_tiny.Z12 = -1e-3;
  FreeEnergy z22_zero = base;
  z22_zero.Z22 = 0.0;
  FreeEnergy z22_tiny = base;
  z22_tiny.Z22 = 1e-3;
  FreeEnergy z11_zero = base;
  z11_zero.Z11 = 0.0;
  // Z12^2 == Z11*Z22 exactly: D = 0.
  FreeEnergy d_zero = base;
  d_zero.Z11 = -2.0;
  d_zero.Z12 = 1.0e6;
  d_zero.Z22 = -5.0e11;
  FreeEnergy z2_zero = base;
  z2_zero.Z2 = 0.0;

  const std::vector<ZeroDivisorCase> cases{
      // A density maximum of the liquid: (dP/dT) at constant v is zero, and there cp = cv.
      {"Z12 = 0",
       z12_zero,
       {{"DPDVCS", Expect::kValue, -Z22, 0.0},
        {"ACVEL", Expect::kValue, v * std::sqrt(Z22), 1e-15},
        {"ISENEX", Expect::kValue, -Z22 / base.Z2 * v, 1e-15},
        {"CP", Expect::kValue, -Z11 * T, 1e-15},
        {"DTDPCH", Expect::kValue, v / (Z11 * T), 1e-15},
        {"DSDPCV", Expect::kInfinite, 0, 0},
        {"DHDPCV", Expect::kInfinite, 0, 0},
        {"DSDVCP", Expect::kInfinite, 0, 0}}},
      {"Z12 nearly 0",
       z12_tiny,
       {{"DPDVCS", Expect::kValue, -Z22, 1e-12}, {"ACVEL", Expect::kValue, v * std::sqrt(Z22), 1e-12}}},
      // A spinodal: (dP/dv) at constant T is zero.
      {"Z22 = 0",
       z22_zero,
       {{"DSDVCP", Expect::kValue, -Z12, 0.0},
        {"DTDPCH", Expect::kValue, -1.0 / Z12, 1e-15},
        {"ACVEL", Expect::kValue, v * std::fabs(Z12) / std::sqrt(-Z11), 1e-15},
        {"CP", Expect::kInfinite, 0, 0},
        {"DHDTCP", Expect::kInfinite, 0, 0},
        {"DSDPCT", Expect::kInfinite, 0, 0}}},
      {"Z22 nearly 0",
       z22_tiny,
       {{"DSDVCP", Expect::kValue, -Z12, 1e-12}, {"DTDPCH", Expect::kValue, -1.0 / Z12, 1e-12}}},
      {"Z11 = 0",
       z11_zero,
       {{"DPDVCS", Expect::kInfinite, 0, 0},
        {"CV", Expect::kValue, 0.0, 0.0},
        {"DSDPCV", Expect::kValue, 0.0, 0.0},
        {"DHDPCV", Expect::kValue, v, 0.0},
        {"DSDVCP", Expect::kValue, -Z12, 1e-15},
        {"CP", Expect::kValue, Z12 * Z12 * T / Z22, 1e-15}}},
      {"D = 0",
       d_zero,
       {{"DVDHCP", Expect::kInfinite, 0, 0},
        {"DVDPCH", Expect::kInfinite, 0, 0},
        {"DTDPCH", Expect::kInfinite, 0, 0},
        {"CP", Expect::kValue, 0.0, 0.0}}},
      {"Z2 = 0", z2_zero, {{"ISENEX", Expect::kInfinite, 0, 0}}},
  };
  for (const ZeroDivisorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = by_label(relations(t, v, c.z));
    for (const Expect& e : c.expected) {
      SCOPED_TRACE(e.label);
      const double x = got.at(e.label);
      if (e.kind == Expect::kInfinite) {
        EXPECT_TRUE(std::isinf(x)) << x;
      } else {
        EXPECT_NEAR(x, e.value, e.tolerance * std::fabs(e.value)) << x;
      }
    }
  }
}

// An undefined state (the NaN free energy outside the formulation's domain) must not look valid:
// every quantity is NaN, the acoustic velocity included, which is not reported as 0.
TEST(Relations, NaNStateStaysNaN) {
  const FreeEnergy z{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  for (const auto& [label, value] : by_label(relations(25, 0.001, z))) {
    if (label == "T" || label == "V") {
      continue;
    }
    EXPECT_TRUE(std::isnan(value)) << label << " = " << value;
  }
}

}  // namespace
