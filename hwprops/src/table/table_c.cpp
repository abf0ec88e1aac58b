// The C entry points of the property tables: the C++ table behind an opaque pointer, its state
// copied field by field into the C struct, every failure a NULL or -1 with the reason.
#include <hwprops/table.h>
#include <hwprops/table_c.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

struct hwprops_table {
  hwprops::Table table;
};

namespace {

void put_error(const std::string& text, char* error, std::size_t size) {
  if (!error || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

hwprops_table_state to_c(const hwprops::TableState& s) {
  hwprops_table_state c;
  c.status = static_cast<std::int32_t>(s.status);
  c.phase = static_cast<std::int32_t>(s.phase);
  c.near_critical = s.near_critical ? 1 : 0;
  c.temperature = s.temperature;
  c.pressure = s.pressure;
  c.volume = s.volume;
  c.density = s.density;
  c.enthalpy = s.enthalpy;
  c.internal_energy = s.internal_energy;
  c.entropy = s.entropy;
  c.cp = s.cp;
  c.cv = s.cv;
  c.speed_of_sound = s.speed_of_sound;
  c.quality = s.quality;
  c.viscosity = s.viscosity;
  c.thermal_conductivity = s.thermal_conductivity;
  c.dv_dh_at_p = s.dv_dh_at_p;
  c.dv_dp_at_h = s.dv_dp_at_h;
  c.dt_dh_at_p = s.dt_dh_at_p;
  c.dt_dp_at_h = s.dt_dp_at_h;
  c.dp_du_at_v = s.dp_du_at_v;
  c.dp_dv_at_u = s.dp_dv_at_u;
  return c;
}

hwprops_table* wrap(hwprops::TableMade made, char* error, std::size_t size) {
  if (!made.error.empty()) {
    put_error(made.error, error, size);
    return nullptr;
  }
  auto* t = new (std::nothrow) hwprops_table{std::move(made.table)};
  if (!t) put_error("out of memory", error, size);
  return t;
}

}  // namespace

extern "C" {

void hwprops_table_default_options(hwprops_table_options* options) {
  if (!options) return;
  const hwprops::TableOptions o;
  options->equation = static_cast<std::int32_t>(o.equation);
  options->min_temperature = o.min_temperature;
  options->max_temperature = o.max_temperature;
  options->min_pressure = o.min_pressure;
  options->max_pressure = o.max_pressure;
  options->subcritical_nodes = o.subcritical_nodes;
  options->supercritical_nodes = o.supercritical_nodes;
  options->volume_nodes = o.volume_nodes;
  options->threads = o.threads;
}

hwprops_table* hwprops_table_build(const hwprops_table_options* options, char* error,
                                   size_t error_size) {
  hwprops_table_options c;
  hwprops_table_default_options(&c);
  if (options) c = *options;
  hwprops::TableOptions o;
  o.equation = static_cast<hwprops::Equation>(c.equation);
  o.min_temperature = c.min_temperature;
  o.max_temperature = c.max_temperature;
  o.min_pressure = c.min_pressure;
  o.max_pressure = c.max_pressure;
  o.subcritical_nodes = c.subcritical_nodes;
  o.supercritical_nodes = c.supercritical_nodes;
  o.volume_nodes = c.volume_nodes;
  o.threads = c.threads;
  try {
    return wrap(hwprops::Table::build(o), error, error_size);
  } catch (const std::bad_alloc&) {
    put_error("out of memory", error, error_size);
    return nullptr;
  }
}

hwprops_table* hwprops_table_load(const char* path, char* error, size_t error_size) {
  if (!path) {
    put_error("no path", error, error_size);
    return nullptr;
  }
  try {
    return wrap(hwprops::Table::load(path), error, error_size);
  } catch (const std::bad_alloc&) {
    put_error("out of memory", error, error_size);
    return nullptr;
  }
}

int32_t hwprops_table_save(const hwprops_table* table, const char* path, char* error,
                           size_t error_size) {
  if (!table || !path) {
    put_error("no table or no path", error, error_size);
    return -1;
  }
  try {
    const std::string e = table->table.save(path);
    if (e.empty()) return 0;
    put_error(e, error, error_size);
  } catch (const std::bad_alloc&) {
    put_error("out of memory", error, error_size);
  }
  return -1;
}

void hwprops_table_free(hwprops_table* table) { delete table; }

hwprops_table_state hwprops_table_lookup(const hwprops_table* table, int32_t input, double x1,
                                         double x2) {
  const hwprops::Table empty;
  const hwprops::Table& t = table ? table->table : empty;
  return to_c(t.lookup(static_cast<hwprops::TableInput>(input), x1, x2));
}

void hwprops_table_lookup_many(const hwprops_table* table, int32_t input, const double* x1,
                               const double* x2, size_t n, hwprops_table_state* out,
                               uint32_t threads) {
  if (!out || n == 0) return;
  if (!table || !x1 || !x2) {
    for (size_t k = 0; k < n; ++k) out[k] = hwprops_table_lookup(nullptr, input, 0.0, 0.0);
    return;
  }
  std::vector<hwprops::TableState> states;
  try {
    states.resize(n);
  } catch (const std::bad_alloc&) {
    for (size_t k = 0; k < n; ++k) out[k] = hwprops_table_lookup(nullptr, input, 0.0, 0.0);
    return;
  }
  table->table.lookup_many(static_cast<hwprops::TableInput>(input), x1, x2, n, states.data(),
                           threads);
  for (size_t k = 0; k < n; ++k) out[k] = to_c(states[k]);
}

}  // extern "C"
