// The C interface's records against the C++ results they are copied from: every double of every
// record (result, state, saturation, transport) the same bit for bit, NaN equal to NaN, and every
// flag and status the same, for states that fill each record in its own way. The members are
// paired by name in one table per record, and the compile-time checks below tie each table to
// the size of both structs, so a member added on either side and left out of the copy (or of the
// table) cannot pass unnoticed; a member copied from its neighbour shows as a differing field.
#include <gtest/gtest.h>
#include <hwprops/api.h>
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/hwprops_c.h>
#include <hwprops/transport.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using hwprops::Equation;
using hwprops::Pair;
using hwprops::Phase;

template <class Cpp, class C>
struct Field {
  const char* name;
  double Cpp::*cpp;
  double C::*c;
};

// clang-format off
#define HW_FIELD(Cpp, C, name) Field<Cpp, C>{#name, &Cpp::name, &C::name}
// clang-format on
#define HW_STATE(name) HW_FIELD(hwprops::State, hwprops_state, name)
#define HW_SATURATION(name) HW_FIELD(hwprops::Saturation, hwprops_saturation, name)
#define HW_TRANSPORT(name) HW_FIELD(hwprops::Transport, hwprops_transport_values, name)

constexpr std::array kState{
    HW_STATE(temperature),
    HW_STATE(pressure),
    HW_STATE(volume),
    HW_STATE(density),
    HW_STATE(helmholtz_energy),
    HW_STATE(entropy),
    HW_STATE(internal_energy),
    HW_STATE(enthalpy),
    HW_STATE(dv_dh_at_p),
    HW_STATE(dv_dp_at_h),
    HW_STATE(dp_dt_at_v),
    HW_STATE(dp_dv_at_t),
    HW_STATE(dp_dv_at_s),
    HW_STATE(ds_dt_at_v),
    HW_STATE(ds_dp_at_t),
    HW_STATE(ds_dp_at_v),
    HW_STATE(ds_dv_at_p),
    HW_STATE(dh_dt_at_p),
    HW_STATE(dh_dv_at_t),
    HW_STATE(dh_dp_at_v),
    HW_STATE(joule_thomson),
    HW_STATE(speed_of_sound),
    HW_STATE(cp),
    HW_STATE(cv),
    HW_STATE(isentropic_expansion),
    HW_STATE(du_dp_at_v),
};

constexpr std::array kSaturation{
    HW_SATURATION(t),           HW_SATURATION(p),           HW_SATURATION(v_liquid),
    HW_SATURATION(v_vapour),    HW_SATURATION(h_liquid),    HW_SATURATION(h_vapour),
    HW_SATURATION(s_liquid),    HW_SATURATION(s_vapour),    HW_SATURATION(u_liquid),
    HW_SATURATION(u_vapour),    HW_SATURATION(dpdt),        HW_SATURATION(dtdp),
    HW_SATURATION(dvdp_liquid), HW_SATURATION(dvdp_vapour), HW_SATURATION(dhdp_liquid),
    HW_SATURATION(dhdp_vapour), HW_SATURATION(dsdp_liquid), HW_SATURATION(dsdp_vapour),
    HW_SATURATION(dudp_liquid), HW_SATURATION(dudp_vapour),
};

constexpr std::array kTransport{
    HW_TRANSPORT(viscosity),
    HW_TRANSPORT(thermal_conductivity),
    HW_TRANSPORT(kinematic_viscosity),
    HW_TRANSPORT(thermal_diffusivity),
    HW_TRANSPORT(prandtl),
};

#undef HW_STATE
#undef HW_SATURATION
#undef HW_TRANSPORT
#undef HW_FIELD

template <class Table>
constexpr bool distinct_members(const Table& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      if (table[i].cpp == table[j].cpp || table[i].c == table[j].c) return false;
    }
  }
  return true;
}

// Each struct's doubles form one block: the C++ state's before its flags; the C state's before
// its three ints but du_dp_at_v, which came later and follows them, the last member (the record
// grows at its end); the saturation's after its status up to the end, the transport's between
// its status and its three flags. A double added anywhere in a struct changes these sizes.
static_assert(distinct_members(kState) && distinct_members(kSaturation) &&
              distinct_members(kTransport));
static_assert(offsetof(hwprops_state, metastable) == (kState.size() - 1) * sizeof(double));
static_assert(offsetof(hwprops_state, du_dp_at_v) ==
              (offsetof(hwprops_state, equation) + sizeof(int) + sizeof(double) - 1) /
                  sizeof(double) * sizeof(double));
static_assert(sizeof(hwprops_state) == offsetof(hwprops_state, du_dp_at_v) + sizeof(double));
static_assert(offsetof(hwprops::State, metastable) == kState.size() * sizeof(double));
static_assert(hwprops::kStateFieldCount == kState.size());
static_assert(sizeof(hwprops_saturation) - offsetof(hwprops_saturation, t) ==
              kSaturation.size() * sizeof(double));
static_assert(sizeof(hwprops::Saturation) - offsetof(hwprops::Saturation, t) ==
              kSaturation.size() * sizeof(double));
static_assert(hwprops::kSaturationFieldCount == kSaturation.size());
static_assert(offsetof(hwprops_transport_values, viscosity_in_range) -
                  offsetof(hwprops_transport_values, viscosity) ==
              kTransport.size() * sizeof(double));
static_assert(offsetof(hwprops::Transport, viscosity_in_range) -
                  offsetof(hwprops::Transport, viscosity) ==
              kTransport.size() * sizeof(double));

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

template <class Table, class Cpp, class C>
void expect_fields(const Table& table, const Cpp& cpp, const C& c, const char* record) {
  for (const auto& f : table) {
    EXPECT_TRUE(same_bits(c.*f.c, cpp.*f.cpp))
        << record << "." << f.name << ": C " << c.*f.c << ", C++ " << cpp.*f.cpp;
  }
}

// The C statuses, as hwprops_c.h documents them for each C++ status.
int c_status(hwprops::Status s) {
  switch (s) {
    case hwprops::Status::ok:
      return HWPROPS_OK;
    case hwprops::Status::two_phase:
      return HWPROPS_TWO_PHASE;
    case hwprops::Status::no_convergence:
      return HWPROPS_NO_CONVERGENCE;
    case hwprops::Status::out_of_range:
      return HWPROPS_OUT_OF_RANGE;
    case hwprops::Status::invalid_input:
      return HWPROPS_INVALID_INPUT;
  }
  return -1;
}

int c_status(hwprops::SaturationStatus s) {
  switch (s) {
    case hwprops::SaturationStatus::ok:
      return HWPROPS_OK;
    case hwprops::SaturationStatus::below_triple_point:
    case hwprops::SaturationStatus::above_critical:
      return HWPROPS_OUT_OF_RANGE;
    case hwprops::SaturationStatus::no_convergence:
      return HWPROPS_NO_CONVERGENCE;
    case hwprops::SaturationStatus::invalid_input:
      return HWPROPS_INVALID_INPUT;
  }
  return -1;
}

void expect_state(const hwprops::State& cpp, const hwprops_state& c) {
  expect_fields(kState, cpp, c, "state");
  EXPECT_EQ(c.metastable, cpp.metastable ? 1 : 0);
  EXPECT_EQ(c.unstable, cpp.unstable ? 1 : 0);
  EXPECT_EQ(c.equation, static_cast<int>(cpp.equation));
}

void expect_saturation(const hwprops::Saturation& cpp, const hwprops_saturation& c) {
  EXPECT_EQ(c.status, c_status(cpp.status));
  expect_fields(kSaturation, cpp, c, "saturation");
}

// The transport of the C state through the C call against that of the C++ state.
void expect_transport_of(const hwprops::State& cpp, const hwprops_state& c) {
  hwprops_transport_values ct;
  const int status = hwprops_transport(&c, &ct);
  const hwprops::Transport t = hwprops::transport(cpp);
  EXPECT_EQ(status, static_cast<int>(t.status));
  EXPECT_EQ(ct.status, static_cast<int>(t.status));
  expect_fields(kTransport, t, ct, "transport");
  EXPECT_EQ(ct.viscosity_in_range, t.viscosity_in_range ? 1 : 0);
  EXPECT_EQ(ct.conductivity_in_range, t.conductivity_in_range ? 1 : 0);
  EXPECT_EQ(ct.releases_definition, t.releases_definition ? 1 : 0);
}

void expect_result(const hwprops::Result& cpp, const hwprops_result& c, int returned) {
  EXPECT_EQ(returned, c.status);
  EXPECT_EQ(c.status, c_status(cpp.status));
  EXPECT_EQ(c.evaluations, cpp.evaluations);
  EXPECT_TRUE(same_bits(c.quality, cpp.quality)) << "quality: C " << c.quality;
  EXPECT_EQ(c.multiple_states, cpp.multiple_states ? 1 : 0);
  EXPECT_EQ(std::string(c.message), cpp.message);
  expect_state(cpp.state, c.state);
  expect_saturation(cpp.saturation, c.saturation);
  expect_transport_of(cpp.state, c.state);
}

// Poisons a record, so that a member the copy leaves alone cannot match by chance.
template <class C>
void poison(C& c) {
  std::array<unsigned char, sizeof(C)> bytes;
  bytes.fill(0x5A);
  c = std::bit_cast<C>(bytes);
}

enum class Call { solve, at, saturation_t, saturation_p };

struct Case {
  const char* what;
  Call call;
  double a, b;  // the given values; at: t and v; saturation: t or p in a
  Pair pair = Pair::pressure_temperature;
  Phase phase = Phase::automatic;
};

const Case kCases[] = {
    {"compressed liquid", Call::solve, 1.0e7, 250.0},
    {"superheated vapour", Call::solve, 1.0e5, 300.0},
    {"supercritical fluid", Call::solve, 3.0e7, 500.0},
    {"superheated liquid, metastable", Call::solve, 1.0e5, 110.0, Pair::pressure_temperature,
     Phase::liquid},
    {"mixture by pressure and enthalpy", Call::solve, 1.0e6, 1.0e5, Pair::enthalpy_pressure},
    {"mixture by pressure and entropy", Call::solve, 5.0e6, 4000.0, Pair::pressure_entropy},
    {"out of range", Call::solve, 1.0e5, 900.0},
    {"invalid input", Call::solve, std::numeric_limits<double>::quiet_NaN(), 25.0},
    {"state of a liquid volume", Call::at, 25.0, 0.0009},
    {"state of a dense fluid volume", Call::at, 300.0, 0.0018},
    {"state inside the dome", Call::at, 250.0, 0.01},
    {"no state, negative volume", Call::at, 25.0, -1.0},
    {"saturation at 100 C", Call::saturation_t, 100.0, 0.0},
    {"saturation near the critical point", Call::saturation_t, 369.0, 0.0},
    {"saturation below the triple point", Call::saturation_t, 1.0, 0.0},
    {"saturation at 1 bar", Call::saturation_p, 1.0e5, 0.0},
    {"saturation above the critical pressure", Call::saturation_p, 3.0e7, 0.0},
};

class CRecords : public ::testing::TestWithParam<Equation> {};

TEST_P(CRecords, EveryMemberOfEveryRecordIsTheCppResultBitForBit) {
  const Equation eq = GetParam();
  const int ceq = static_cast<int>(eq);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    switch (k.call) {
      case Call::solve: {
        const hwprops::Result r = hwprops::solve(eq, k.pair, k.a, k.b, k.phase);
        hwprops_result c;
        poison(c);
        const int status = hwprops_eq_solve(ceq, static_cast<int>(k.pair), k.a, k.b,
                                            static_cast<int>(k.phase), nullptr, nullptr, &c);
        expect_result(r, c, status);
        if (eq == Equation::library) {
          SCOPED_TRACE("the library equation's own entry point");
          poison(c);
          const int s = hwprops_solve(static_cast<int>(k.pair), k.a, k.b, static_cast<int>(k.phase),
                                      nullptr, nullptr, &c);
          expect_result(r, c, s);
        }
        break;
      }
      case Call::at: {
        const hwprops::State s = hwprops::at(k.a, k.b, eq);
        hwprops_state c;
        poison(c);
        hwprops_eq_at(ceq, k.a, k.b, &c);
        expect_state(s, c);
        expect_transport_of(s, c);
        if (eq == Equation::library) {
          SCOPED_TRACE("the library equation's own entry point");
          poison(c);
          hwprops_at(k.a, k.b, &c);
          expect_state(s, c);
        }
        break;
      }
      case Call::saturation_t:
      case Call::saturation_p: {
        const bool by_t = k.call == Call::saturation_t;
        const hwprops::Saturation s = by_t ? hwprops::saturation_at_temperature(k.a, eq)
                                           : hwprops::saturation_at_pressure(k.a, eq);
        hwprops_saturation c;
        poison(c);
        const int status = by_t ? hwprops_eq_saturation_at_temperature(ceq, k.a, &c)
                                : hwprops_eq_saturation_at_pressure(ceq, k.a, &c);
        EXPECT_EQ(status, c.status);
        expect_saturation(s, c);
        if (eq == Equation::library) {
          SCOPED_TRACE("the library equation's own entry point");
          poison(c);
          by_t ? hwprops_saturation_at_temperature(k.a, &c)
               : hwprops_saturation_at_pressure(k.a, &c);
          expect_saturation(s, c);
        }
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothEquations, CRecords,
                         ::testing::Values(Equation::library, Equation::iapws2017));

}  // namespace
