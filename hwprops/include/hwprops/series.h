// Property series as printed fluid tables: an isotherm, isobar or isochore between two values,
// and saturation tables by temperature or by pressure, as named columns of every property
// (transport included) with their units.
//
//   hwprops::Series s = hwprops::series({.kind = hwprops::SeriesKind::isotherm, .fixed = 300,
//                                        .from = 1e5, .to = 2e7, .step = 1e5});
//   const std::vector<double>& h = hwprops::column(s, "enthalpy").values;  // J/kg, one per row
//
// The rows. The given values run from `from` towards `to`: with a step, from + k step for
// k = 0, 1, ... as long as they do not pass `to` (a last value within 1e-9 steps of `to` is `to`
// itself; `to` is not added when the steps do not land on it, as a printed table ends at its
// last step); with a count, count values evenly spaced, both ends included. Either direction.
// Each given value is one row, the state solve() (or, on an isochore, the properties at the
// temperature and volume) gives there with the given values in their columns exactly (a solved
// state's pressure agrees with the given one to the solve's tolerance only), except that where the series crosses the saturation line
// two rows are inserted between the given values it lies between: the saturated liquid and the
// saturated vapour, the one of the phase the series enters second (an isobar rising in
// temperature: liquid, then vapour; an isotherm rising in pressure: vapour, then liquid). A
// given value exactly on the line is replaced by the two. The saturated rows carry every
// property of the saturated state at the saturation's temperature and volume, with the
// saturation's own pressure (an isobar's or a table by pressure: the given one), quality 0 or 1
// and the surface tension.
// On an isochore inside the dome the rows are the two-phase mixture (solve() by temperature and
// quality), crossing out of it at the temperature where a saturated volume equals the given one.
// A saturation table has two rows for each given temperature or pressure, the liquid first.
//
// The statuses of solve(). A row without a state (outside the equation's range, above the
// critical point in a saturation table) has kind `failed`, its status, NaN numbers except the
// given values, which stay in their columns. A bad range is the caller's error and throws
// std::invalid_argument saying why: a given value not finite or not a state (a temperature at or
// below 0 K, a pressure or volume at or below 0), neither or both of step and count, a step of
// 0 or away from `to`, a count below 2, equal ends, a step longer than the range, more than
// kMaxSeriesValues given values.
#pragma once

#include <hwprops/api.h>
#include <hwprops/equation.h>
#include <hwprops/export.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hwprops {

enum class SeriesKind : std::int32_t {
  isotherm = 0,                   // fixed: T (deg C); from, to: P (Pa)
  isobar = 1,                     // fixed: P (Pa); from, to: T (deg C)
  isochore = 2,                   // fixed: v (m3/kg); from, to: T (deg C)
  saturation_by_temperature = 3,  // from, to: T (deg C); fixed unused
  saturation_by_pressure = 4,     // from, to: P (Pa); fixed unused
};

// What a row is: a state at a given value (single-phase), a two-phase mixture at a given value,
// an inserted (or saturation-table) saturated liquid or vapour, or a given value without a state.
enum class RowKind : std::int32_t {
  state = 0,
  two_phase = 1,
  saturated_liquid = 2,
  saturated_vapour = 3,
  failed = 4,
};

inline constexpr std::size_t kMaxSeriesValues = 1000000;

struct SeriesRequest {
  SeriesKind kind = SeriesKind::isotherm;
  double fixed = std::numeric_limits<double>::quiet_NaN();
  double from = std::numeric_limits<double>::quiet_NaN();
  double to = std::numeric_limits<double>::quiet_NaN();
  double step = 0.0;  // 0: not given; its sign leads from `from` to `to`
  int count = 0;      // 0: not given
  Equation equation = Equation::library;
};

struct SeriesColumn {
  std::string name;
  std::string unit;
  std::vector<double> values;  // one per row
};

// The columns, in this order: every property of State (its kStateFields, batch.h), quality,
// the transport properties (transport.h: viscosity, thermal_conductivity, kinematic_viscosity,
// thermal_diffusivity, prandtl) and surface_tension (N/m, saturated rows only). The transport of
// a two-phase row is NaN (a mixture has none; its saturated rows have theirs).
struct Series {
  std::vector<SeriesColumn> columns;
  std::vector<RowKind> kind;    // one per row
  std::vector<Status> status;   // one per row
};

// The series a SeriesRequest describes. Throws std::invalid_argument for a bad range (see above).
HWPROPS_API Series series(const SeriesRequest& request);

// The given values of a SeriesRequest's range, before any row is inserted. Throws as series() does.
HWPROPS_API std::vector<double> series_values(const SeriesRequest& request);

// "state", "two_phase", "saturated_liquid", "saturated_vapour", "failed".
HWPROPS_API const char* row_kind_name(RowKind kind) noexcept;

// The column of that name; throws std::out_of_range for an unknown one.
inline const SeriesColumn& column(const Series& s, std::string_view name) {
  for (const SeriesColumn& c : s.columns) {
    if (c.name == name) return c;
  }
  throw std::out_of_range("no series column named " + std::string(name));
}

}  // namespace hwprops
