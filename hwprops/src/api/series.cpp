// Property series: the given values of a range, one solve per value, and the saturated states
// inserted where the line of the series crosses the saturation line.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>
#include <hwprops/series.h>
#include <hwprops/transport.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "common/constants.h"

namespace hwprops {
namespace {

constexpr double kAbsoluteZero = -kKelvinOffset;  // deg C

// One row before it is spread over the columns.
struct Row {
  RowKind kind = RowKind::failed;
  Status status = Status::invalid_input;
  State state{};
  double quality = kNaN;
  Transport transport{};
  double surface_tension = kNaN;
};

// The extra columns after the state's: name, unit, value of a row. A new one is a line here.
struct ExtraColumn {
  const char* name;
  const char* unit;
  double (*value)(const Row&);
};
constexpr ExtraColumn kExtraColumns[] = {
    {"quality", "1", [](const Row& r) { return r.quality; }},
    {"viscosity", "Pa s", [](const Row& r) { return r.transport.viscosity; }},
    {"thermal_conductivity", "W/(m K)",
     [](const Row& r) { return r.transport.thermal_conductivity; }},
    {"kinematic_viscosity", "m2/s", [](const Row& r) { return r.transport.kinematic_viscosity; }},
    {"thermal_diffusivity", "m2/s", [](const Row& r) { return r.transport.thermal_diffusivity; }},
    {"prandtl", "1", [](const Row& r) { return r.transport.prandtl; }},
    {"surface_tension", "N/m", [](const Row& r) { return r.surface_tension; }},
};

[[noreturn]] void bad_range(const std::string& why) {
  throw std::invalid_argument("series: " + why);
}

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

bool varies_pressure(SeriesKind kind) {
  return kind == SeriesKind::isotherm || kind == SeriesKind::saturation_by_pressure;
}

// A value of the quantity that is a state at all: above 0 K, a pressure or volume above 0.
void check_value(const char* what, double x, bool is_temperature) {
  if (!std::isfinite(x)) bad_range(std::string(what) + " is not finite: " + number(x));
  if (is_temperature ? x <= kAbsoluteZero : x <= 0.0) {
    bad_range(std::string(what) + " is not a state: " + number(x) +
              (is_temperature ? " deg C, at or below 0 K" : ", at or below 0"));
  }
}

State nan_state(Equation e) {
  State s{};
  for (const StateField& f : kStateFields) s.*(f.member) = kNaN;
  s.metastable = false;
  s.unstable = false;
  s.equation = e;
  return s;
}

Transport nan_transport() {
  return Transport{TransportStatus::no_state, kNaN, kNaN, kNaN, kNaN, kNaN, false, false, false};
}

// A row without a state: NaN except the given values in their columns.
Row failed_row(const SeriesRequest& request, double x, Status status) {
  Row r;
  r.kind = RowKind::failed;
  r.status = status;
  r.state = nan_state(request.equation);
  r.transport = nan_transport();
  switch (request.kind) {
    case SeriesKind::isotherm: r.state.temperature = request.fixed; r.state.pressure = x; break;
    case SeriesKind::isobar: r.state.pressure = request.fixed; r.state.temperature = x; break;
    case SeriesKind::isochore:
      r.state.volume = request.fixed;
      r.state.density = 1.0 / request.fixed;
      r.state.temperature = x;
      break;
    case SeriesKind::saturation_by_temperature: r.state.temperature = x; break;
    case SeriesKind::saturation_by_pressure: r.state.pressure = x; break;
  }
  return r;
}

Status status_of(SaturationStatus s) {
  switch (s) {
    case SaturationStatus::ok: return Status::ok;
    case SaturationStatus::below_triple_point:
    case SaturationStatus::above_critical: return Status::out_of_range;
    case SaturationStatus::no_convergence: return Status::no_convergence;
    case SaturationStatus::invalid_input: break;
  }
  return Status::invalid_input;
}

// The saturated liquid or vapour of sat as a row: every property at the saturation's
// temperature and that phase's volume, with the saturation's pressure (the two phases of one
// table line then read the same pressure, not two that differ in the last digits).
Row saturated_row(const Saturation& sat, bool vapour, Equation e) {
  Row r;
  r.kind = vapour ? RowKind::saturated_vapour : RowKind::saturated_liquid;
  r.status = Status::ok;
  r.state = at(sat.t, vapour ? sat.v_vapour : sat.v_liquid, e);
  r.state.pressure = sat.p;
  r.quality = vapour ? 1.0 : 0.0;
  r.transport = transport(r.state);
  r.surface_tension = surface_tension(sat.t);
  return r;
}

Row solved_row(const Result& res) {
  Row r;
  r.status = res.status;
  r.state = res.state;
  r.quality = res.quality;
  if (res.status == Status::ok) {
    r.kind = RowKind::state;
    r.transport = transport(res.state);
  } else if (res.status == Status::two_phase) {
    r.kind = RowKind::two_phase;
    r.transport = nan_transport();
  } else {
    r.kind = RowKind::failed;
    r.transport = nan_transport();
  }
  return r;
}

// Inside the saturation dome at (t, v): a two-phase mixture there.
bool in_dome(double t, double v, Equation e, Saturation* sat) {
  const Saturation s = saturation_at_temperature(t, e);
  if (s.status != SaturationStatus::ok) return false;
  if (sat != nullptr) *sat = s;
  return s.v_liquid < v && v < s.v_vapour;
}

// The isochore's row at t: the mixture inside the dome, else the properties at (t, v), within
// the equation's range of temperature and pressure.
Row isochore_row(const SeriesRequest& request, double t) {
  const double v = request.fixed;
  Saturation sat{};
  if (in_dome(t, v, request.equation, &sat)) {
    const double x = (v - sat.v_liquid) / (sat.v_vapour - sat.v_liquid);
    return solved_row(solve(request.equation, Pair::temperature_quality, t, x));
  }
  const EquationRange range = equation_range(request.equation);
  if (t < range.min_temperature || t > range.max_temperature) {
    return failed_row(request, t, Status::out_of_range);
  }
  const State s = at(t, v, request.equation);
  // A range that ends at ice curves ends there here too, as the equation's solve's does.
  const bool solid = solid_at(t, s.pressure, request.equation);
  if (!(s.pressure > 0.0 && s.pressure <= range.max_pressure) || s.unstable || solid) {
    return failed_row(request, t, Status::out_of_range);
  }
  Row r;
  r.kind = RowKind::state;
  r.status = Status::ok;
  r.state = s;
  r.transport = transport(s);
  return r;
}

Row grid_row(const SeriesRequest& request, double x) {
  Row r;
  switch (request.kind) {
    case SeriesKind::isotherm:
      r = solved_row(solve(request.equation, Pair::pressure_temperature, x, request.fixed));
      break;
    case SeriesKind::isobar:
      r = solved_row(solve(request.equation, Pair::pressure_temperature, request.fixed, x));
      break;
    case SeriesKind::isochore: r = isochore_row(request, x); break;
    default: break;
  }
  // A failed solve's numbers are NaN: the row keeps the given values it was asked for.
  if (r.kind == RowKind::failed) return failed_row(request, x, r.status);
  // A table reads its given values exactly: the solved state's pressure (or a mixture's volume
  // by the lever rule) agrees with the given one to the solve's tolerance, not to the last
  // digit, and the row stands for the given value.
  switch (request.kind) {
    case SeriesKind::isotherm: r.state.pressure = x; break;
    case SeriesKind::isobar: r.state.pressure = request.fixed; break;
    case SeriesKind::isochore:
      r.state.volume = request.fixed;
      r.state.density = 1.0 / request.fixed;
      break;
    default: break;
  }
  return r;
}

// The temperature in [a, b] (or [b, a]) where the isochore leaves or enters the dome, by
// bisection on the side of the dome down to adjacent doubles: the end inside the dome.
double dome_edge(double inside, double outside, double v, Equation e) {
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (inside + outside);
    if (mid == inside || mid == outside) break;
    (in_dome(mid, v, e, nullptr) ? inside : outside) = mid;
  }
  return inside;
}

// Adds the two saturated rows of sat, the phase the series leaves first. A saturation found
// by pressure reads the pressure it was asked for (the saturation's own agrees to its
// tolerance).
void add_saturated(std::vector<Row>& rows, Saturation sat, bool vapour_first, Equation e,
                   double given_pressure = kNaN) {
  if (!std::isnan(given_pressure)) sat.p = given_pressure;
  rows.push_back(saturated_row(sat, vapour_first, e));
  rows.push_back(saturated_row(sat, !vapour_first, e));
}

// The isotherm or isobar: one saturation value on the line of the given values, its rows
// inserted between the two given values it lies between (in place of one it equals).
std::vector<Row> line_rows(const SeriesRequest& request, const std::vector<double>& xs) {
  const bool isotherm = request.kind == SeriesKind::isotherm;
  const Saturation sat = isotherm ? saturation_at_temperature(request.fixed, request.equation)
                                  : saturation_at_pressure(request.fixed, request.equation);
  const bool crosses = sat.status == SaturationStatus::ok;
  const double x_sat = isotherm ? sat.p : sat.t;
  const bool rising = xs.back() > xs.front();
  // Rising pressure leaves the vapour first; rising temperature leaves the liquid first.
  const bool vapour_first = isotherm == rising;
  std::vector<Row> rows;
  rows.reserve(xs.size() + 2);
  bool inserted = false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (crosses && !inserted) {
      const double given_pressure = isotherm ? kNaN : request.fixed;
      if (xs[i] == x_sat) {
        add_saturated(rows, sat, vapour_first, request.equation, given_pressure);
        inserted = true;
        continue;
      }
      if (i > 0 && (xs[i - 1] < x_sat) == (x_sat < xs[i]) && xs[i - 1] != x_sat) {
        add_saturated(rows, sat, vapour_first, request.equation, given_pressure);
        inserted = true;
      }
    }
    rows.push_back(grid_row(request, xs[i]));
  }
  return rows;
}

// The isochore: the dome's edge wherever two neighbouring given temperatures lie on its two
// sides; the phase inside the dome's edge at the given volume (liquid below the critical volume,
// vapour above) is the saturated state at that edge that the isochore shares.
std::vector<Row> isochore_rows(const SeriesRequest& request, const std::vector<double>& xs) {
  const double v = request.fixed;
  std::vector<Row> rows;
  rows.reserve(xs.size() + 2);
  bool inside_before = false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const bool inside = in_dome(xs[i], v, request.equation, nullptr);
    if (i > 0 && inside != inside_before) {
      const double t = inside ? dome_edge(xs[i], xs[i - 1], v, request.equation)
                              : dome_edge(xs[i - 1], xs[i], v, request.equation);
      const Saturation sat = saturation_at_temperature(t, request.equation);
      // The isochore meets the dome at the phase whose saturated volume is nearer its own; that
      // phase's row stands next to the single-phase rows, the other next to the mixtures.
      const bool at_vapour = std::fabs(sat.v_vapour - v) < std::fabs(sat.v_liquid - v);
      const bool vapour_first = inside ? at_vapour : !at_vapour;
      add_saturated(rows, sat, vapour_first, request.equation);
    }
    rows.push_back(grid_row(request, xs[i]));
    inside_before = inside;
  }
  return rows;
}

std::vector<Row> saturation_rows(const SeriesRequest& request, const std::vector<double>& xs) {
  const bool by_pressure = request.kind == SeriesKind::saturation_by_pressure;
  std::vector<Row> rows;
  rows.reserve(2 * xs.size());
  for (double x : xs) {
    const Saturation sat = by_pressure ? saturation_at_pressure(x, request.equation)
                                       : saturation_at_temperature(x, request.equation);
    if (sat.status == SaturationStatus::ok) {
      add_saturated(rows, sat, false, request.equation, by_pressure ? x : kNaN);
    } else {
      rows.push_back(failed_row(request, x, status_of(sat.status)));
    }
  }
  return rows;
}

}  // namespace

std::vector<double> series_values(const SeriesRequest& request) {
  switch (request.kind) {
    case SeriesKind::isotherm: check_value("the isotherm's temperature", request.fixed, true); break;
    case SeriesKind::isobar: check_value("the isobar's pressure", request.fixed, false); break;
    case SeriesKind::isochore: check_value("the isochore's volume", request.fixed, false); break;
    case SeriesKind::saturation_by_temperature:
    case SeriesKind::saturation_by_pressure: break;
    default: bad_range("unknown kind of series");
  }
  const bool temperature = !varies_pressure(request.kind);
  check_value("the range's start", request.from, temperature);
  check_value("the range's end", request.to, temperature);
  const double length = request.to - request.from;
  if (length == 0.0) bad_range("the range's ends are equal: " + number(request.from));
  const bool has_step = request.step != 0.0;
  if (has_step == (request.count != 0)) bad_range("give a step or a count, not both or neither");
  std::vector<double> xs;
  if (has_step) {
    if (!std::isfinite(request.step)) bad_range("the step is not finite");
    if ((request.step > 0.0) != (length > 0.0)) {
      bad_range("the step " + number(request.step) + " leads away from the end " + number(request.to));
    }
    // Rounding of (to - from)/step must not lose a last value that lands on `to`.
    const double steps = std::floor(length / request.step + 1e-9);
    if (steps < 1.0) bad_range("the step " + number(request.step) + " is longer than the range");
    if (steps + 1.0 > static_cast<double>(kMaxSeriesValues)) {
      bad_range("more than " + std::to_string(kMaxSeriesValues) + " values");
    }
    const auto n = static_cast<std::size_t>(steps) + 1;
    xs.reserve(n);
    // Each value from the start, not by adding steps, so that rounding does not accumulate.
    for (std::size_t k = 0; k < n; ++k) xs.push_back(request.from + static_cast<double>(k) * request.step);
    if (std::fabs(xs.back() - request.to) <= 1e-9 * std::fabs(request.step)) xs.back() = request.to;
  } else {
    if (request.count < 2) bad_range("the count " + std::to_string(request.count) + " is below 2");
    if (static_cast<std::size_t>(request.count) > kMaxSeriesValues) {
      bad_range("more than " + std::to_string(kMaxSeriesValues) + " values");
    }
    const auto n = static_cast<std::size_t>(request.count);
    xs.reserve(n);
    for (std::size_t k = 0; k + 1 < n; ++k) {
      xs.push_back(request.from + length * (static_cast<double>(k) / static_cast<double>(n - 1)));
    }
    xs.push_back(request.to);
  }
  return xs;
}

Series series(const SeriesRequest& request) {
  if (equation_name(request.equation) == nullptr) {
    bad_range("unknown equation of state");
  }
  const std::vector<double> xs = series_values(request);
  std::vector<Row> rows;
  switch (request.kind) {
    case SeriesKind::isotherm:
    case SeriesKind::isobar: rows = line_rows(request, xs); break;
    case SeriesKind::isochore: rows = isochore_rows(request, xs); break;
    default: rows = saturation_rows(request, xs); break;
  }
  Series out;
  out.columns.reserve(kStateFieldCount + std::size(kExtraColumns));
  for (const StateField& f : kStateFields) {
    SeriesColumn c{f.name, f.unit, {}};
    c.values.reserve(rows.size());
    for (const Row& r : rows) c.values.push_back(r.state.*(f.member));
    out.columns.push_back(std::move(c));
  }
  for (const ExtraColumn& f : kExtraColumns) {
    SeriesColumn c{f.name, f.unit, {}};
    c.values.reserve(rows.size());
    for (const Row& r : rows) c.values.push_back(f.value(r));
    out.columns.push_back(std::move(c));
  }
  out.kind.reserve(rows.size());
  out.status.reserve(rows.size());
  for (const Row& r : rows) {
    out.kind.push_back(r.kind);
    out.status.push_back(r.status);
  }
  return out;
}

const char* row_kind_name(RowKind kind) noexcept {
  switch (kind) {
    case RowKind::state: return "state";
    case RowKind::two_phase: return "two_phase";
    case RowKind::saturated_liquid: return "saturated_liquid";
    case RowKind::saturated_vapour: return "saturated_vapour";
    case RowKind::failed: break;
  }
  return "failed";
}

}  // namespace hwprops
