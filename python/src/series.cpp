// hwprops._series: the library's property series for Python, one call returning NumPy columns.
// A module of its own beside _core, so that the series need nothing of _core's tables; the
// package's series.py gives the friendly signatures.
#include <hwprops/series.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

namespace py = pybind11;

namespace {

constexpr struct {
  const char* name;
  hwprops::SeriesKind kind;
} kKinds[] = {
    {"isotherm", hwprops::SeriesKind::isotherm},
    {"isobar", hwprops::SeriesKind::isobar},
    {"isochore", hwprops::SeriesKind::isochore},
    {"saturation_by_temperature", hwprops::SeriesKind::saturation_by_temperature},
    {"saturation_by_pressure", hwprops::SeriesKind::saturation_by_pressure},
};

constexpr hwprops::RowKind kRowKinds[] = {
    hwprops::RowKind::state, hwprops::RowKind::two_phase, hwprops::RowKind::saturated_liquid,
    hwprops::RowKind::saturated_vapour, hwprops::RowKind::failed};

template <typename T, typename From>
py::array_t<T> array_of(const std::vector<From>& values) {
  py::array_t<T> a(static_cast<py::ssize_t>(values.size()));
  T* out = a.mutable_data();
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<T>(values[i]);
  return a;
}

// (columns: list of (name, unit, array), kind: int32 array, status: int32 array). A bad range
// raises ValueError with the library's reason.
py::tuple series(const std::string& kind, double fixed, double from, double to, double step,
                 int count, int equation) {
  hwprops::SeriesRequest request;
  bool known = false;
  for (const auto& k : kKinds) {
    if (kind == k.name) {
      request.kind = k.kind;
      known = true;
    }
  }
  if (!known) throw py::value_error("unknown kind of series: " + kind);
  request.fixed = fixed;
  request.from = from;
  request.to = to;
  request.step = step;
  request.count = count;
  request.equation = static_cast<hwprops::Equation>(equation);
  hwprops::Series s;
  {
    py::gil_scoped_release release;
    s = hwprops::series(request);  // std::invalid_argument becomes ValueError
  }
  py::list columns;
  for (const hwprops::SeriesColumn& c : s.columns) {
    columns.append(py::make_tuple(c.name, c.unit, array_of<double>(c.values)));
  }
  return py::make_tuple(columns, array_of<std::int32_t>(s.kind), array_of<std::int32_t>(s.status));
}

}  // namespace

PYBIND11_MODULE(_series, m) {
  m.doc() = "Property series of the heavy-water property library (isotherms, isobars, "
            "isochores, saturation tables).";
  py::list kinds;
  for (hwprops::RowKind k : kRowKinds) {
    kinds.append(py::make_tuple(hwprops::row_kind_name(k), static_cast<int>(k)));
  }
  m.attr("ROW_KINDS") = kinds;
  m.attr("MAX_VALUES") = hwprops::kMaxSeriesValues;
  m.def("series", &series, py::arg("kind"), py::arg("fixed"), py::arg("start"), py::arg("stop"),
        py::arg("step"), py::arg("count"), py::arg("equation"));
}
