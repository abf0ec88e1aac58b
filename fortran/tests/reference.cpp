// The C++ side of the Fortran module's test: the C++ API's own results, one call at a time, read
// back by field name, so that the Fortran side compares each component of the module's records
// with the field of that name, bit for bit. A component of the Fortran records at the wrong
// place, a value passed by reference for one by value, a swapped argument or an estimate lost on
// the way shows as a field that differs.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/hwprops_c.h>
#include <hwprops/reference.h>
#include <hwprops/transport.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace {

hwprops::Result g_result{};
hwprops::State g_state{};
hwprops::Saturation g_saturation{};
hwprops::Transport g_transport{};
// The names the Fortran side compared: a field the C++ records have that the test never reads
// is reported at the end (a field added to the library needs its line in the module and here).
std::set<std::string> g_read;

// The C record of a reference as the C++ one; nullptr: none.
const hwprops::Reference* reference_of(const hwprops_reference* c, hwprops::Reference& out) {
  if (c == nullptr) return nullptr;
  out = hwprops::Reference{static_cast<hwprops::Reference::Kind>(c->kind), c->t, c->p, c->h, c->s};
  return &out;
}

[[noreturn]] void unknown(const char* what, std::string_view name) {
  std::fprintf(stderr, "reference: no %s field named '%.*s'\n", what,
               static_cast<int>(name.size()), name.data());
  std::exit(2);
}

struct TransportField {
  const char* name;
  double hwprops::Transport::*member;
};
constexpr TransportField kTransportFields[] = {
    {"viscosity", &hwprops::Transport::viscosity},
    {"thermal_conductivity", &hwprops::Transport::thermal_conductivity},
    {"kinematic_viscosity", &hwprops::Transport::kinematic_viscosity},
    {"thermal_diffusivity", &hwprops::Transport::thermal_diffusivity},
    {"prandtl", &hwprops::Transport::prandtl},
};
struct TransportFlag {
  const char* name;
  bool hwprops::Transport::*member;
};
constexpr TransportFlag kTransportFlags[] = {
    {"viscosity_in_range", &hwprops::Transport::viscosity_in_range},
    {"conductivity_in_range", &hwprops::Transport::conductivity_in_range},
    {"releases_definition", &hwprops::Transport::releases_definition},
};

}  // namespace

extern "C" {

// Sizes of the C records, for the layout of the module's bind(c) types.
int ref_sizeof(const char* record) {
  const std::string_view r = record;
  if (r == "state") return static_cast<int>(sizeof(hwprops_state));
  if (r == "saturation") return static_cast<int>(sizeof(hwprops_saturation));
  if (r == "transport") return static_cast<int>(sizeof(hwprops_transport_values));
  if (r == "result") return static_cast<int>(sizeof(hwprops_result));
  if (r == "reference") return static_cast<int>(sizeof(hwprops_reference));
  unknown("record", r);
}

// solve() of the C++ API; the estimates may be NULL, and the reference (NULL: the call without
// one). Returns the status as its enum's number.
int ref_solve(int equation, int pair, double x1, double x2, int phase, const double* t0,
              const double* v0, const hwprops_reference* reference) {
  hwprops::Estimates e;
  if (t0 != nullptr) e.temperature = *t0;
  if (v0 != nullptr) e.volume = *v0;
  hwprops::Reference r;
  const auto eq = static_cast<hwprops::Equation>(equation);
  const auto p = static_cast<hwprops::Pair>(pair);
  const auto ph = static_cast<hwprops::Phase>(phase);
  if (const hwprops::Reference* ref = reference_of(reference, r)) {
    g_result = hwprops::solve(eq, p, x1, x2, ph, e, *ref);
  } else {
    g_result = hwprops::solve(eq, p, x1, x2, ph, e);
  }
  g_state = g_result.state;
  g_saturation = g_result.saturation;
  return static_cast<int>(g_result.status);
}

void ref_at(int equation, double t, double v, const hwprops_reference* reference) {
  const auto e = static_cast<hwprops::Equation>(equation);
  hwprops::Reference r;
  const hwprops::Reference* ref = reference_of(reference, r);
  g_state = ref != nullptr ? hwprops::at(t, v, e, *ref) : hwprops::at(t, v, e);
}

// saturation_at_temperature / _at_pressure; returns the SaturationStatus number.
int ref_saturation(int equation, double x, int by_pressure, const hwprops_reference* reference) {
  const auto e = static_cast<hwprops::Equation>(equation);
  hwprops::Reference r;
  if (const hwprops::Reference* ref = reference_of(reference, r)) {
    g_saturation = by_pressure != 0 ? hwprops::saturation_at_pressure(x, e, *ref)
                                    : hwprops::saturation_at_temperature(x, e, *ref);
  } else {
    g_saturation = by_pressure != 0 ? hwprops::saturation_at_pressure(x, e)
                                    : hwprops::saturation_at_temperature(x, e);
  }
  return static_cast<int>(g_saturation.status);
}

// transport() of the last state; returns the TransportStatus number.
int ref_transport() {
  g_transport = hwprops::transport(g_state);
  return static_cast<int>(g_transport.status);
}

double ref_quality() { return g_result.quality; }
int ref_evaluations() { return g_result.evaluations; }
int ref_multiple_states() { return g_result.multiple_states ? 1 : 0; }

// The last solve's message into out (size bytes, NUL-terminated); returns its length.
int ref_message(char* out, int size) {
  std::snprintf(out, static_cast<std::size_t>(size), "%s", g_result.message.c_str());
  return static_cast<int>(std::strlen(out));
}

double ref_state(const char* name) {
  for (const auto& f : hwprops::kStateFields) {
    if (name == std::string_view(f.name)) {
      g_read.insert(std::string("state.") + name);
      return g_state.*(f.member);
    }
  }
  unknown("state", name);
}

int ref_state_flag(const char* name) {
  const std::string_view n = name;
  g_read.insert(std::string("state.") + name);
  if (n == "metastable") return g_state.metastable ? 1 : 0;
  if (n == "unstable") return g_state.unstable ? 1 : 0;
  if (n == "equation") return static_cast<int>(g_state.equation);
  unknown("state flag", n);
}

double ref_saturation_value(const char* name) {
  for (const auto& f : hwprops::kSaturationFields) {
    if (name == std::string_view(f.name)) {
      g_read.insert(std::string("saturation.") + name);
      return g_saturation.*(f.member);
    }
  }
  unknown("saturation", name);
}

int ref_saturation_status() { return static_cast<int>(g_saturation.status); }

double ref_transport_value(const char* name) {
  for (const auto& f : kTransportFields) {
    if (name == std::string_view(f.name)) {
      g_read.insert(std::string("transport.") + name);
      return g_transport.*(f.member);
    }
  }
  unknown("transport", name);
}

int ref_transport_flag(const char* name) {
  for (const auto& f : kTransportFlags) {
    if (name == std::string_view(f.name)) {
      g_read.insert(std::string("transport.") + name);
      return g_transport.*(f.member) ? 1 : 0;
    }
  }
  unknown("transport flag", name);
}

double ref_surface_tension(double t, int* in_range) {
  *in_range = hwprops::surface_tension_in_range(t) ? 1 : 0;
  return hwprops::surface_tension(t);
}

void ref_critical_point(int equation, double* t, double* v, double* p) {
  const hwprops::CriticalPoint c =
      hwprops::equation_critical_point(static_cast<hwprops::Equation>(equation));
  *t = c.t;
  *v = c.v;
  *p = c.p;
}

// The number of fields of the C++ records the Fortran side never compared (each named on
// standard error).
int ref_unread_fields() {
  int n = 0;
  auto check = [&](const std::string& name) {
    if (g_read.count(name) == 0) {
      std::fprintf(stderr, "the Fortran test never compares %s\n", name.c_str());
      ++n;
    }
  };
  for (const auto& f : hwprops::kStateFields) check(std::string("state.") + f.name);
  for (const char* f : {"metastable", "unstable", "equation"}) check(std::string("state.") + f);
  for (const auto& f : hwprops::kSaturationFields) check(std::string("saturation.") + f.name);
  for (const auto& f : kTransportFields) check(std::string("transport.") + f.name);
  for (const auto& f : kTransportFlags) check(std::string("transport.") + f.name);
  return n;
}

}  // extern "C"
