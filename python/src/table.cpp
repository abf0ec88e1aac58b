// The property tables in the Python module: _core.Table, built from an equation or loaded from a
// file, looked up over NumPy arrays (the package's hwprops.Table broadcasts and reshapes).
#include <hwprops/table.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// Ties a Python key to a pointer to a double member of TableState, so that one loop in lookup can
// copy any of these properties without naming them.
struct NumberField {
  const char* name;
  double hwprops::TableState::*member;
};

// Each name becomes a key of the dict that lookup returns, so renaming an entry changes what
// Python callers see, and a new entry adds a column with no other edit here. Only double members
// fit; the status, phase and flag have other types and are copied separately.
constexpr NumberField kNumbers[] = {
    {"temperature", &hwprops::TableState::temperature},
    {"pressure", &hwprops::TableState::pressure},
    {"volume", &hwprops::TableState::volume},
    {"density", &hwprops::TableState::density},
    {"enthalpy", &hwprops::TableState::enthalpy},
    {"internal_energy", &hwprops::TableState::internal_energy},
    {"entropy", &hwprops::TableState::entropy},
    {"cp", &hwprops::TableState::cp},
    {"cv", &hwprops::TableState::cv},
    {"speed_of_sound", &hwprops::TableState::speed_of_sound},
    {"quality", &hwprops::TableState::quality},
    {"viscosity", &hwprops::TableState::viscosity},
    {"thermal_conductivity", &hwprops::TableState::thermal_conductivity},
    {"dv_dh_at_p", &hwprops::TableState::dv_dh_at_p},
    {"dv_dp_at_h", &hwprops::TableState::dv_dp_at_h},
    {"dt_dh_at_p", &hwprops::TableState::dt_dh_at_p},
    {"dt_dp_at_h", &hwprops::TableState::dt_dp_at_h},
    {"dp_du_at_v", &hwprops::TableState::dp_du_at_v},
    {"dp_dv_at_u", &hwprops::TableState::dp_dv_at_u},
};

// Turns a failed build or load, marked by a non-empty error text, into ValueError. The result is
// taken by value so that the table can be moved out of it.
hwprops::Table made_or_raise(hwprops::TableMade made) {
  if (!made.error.empty()) throw py::value_error(made.error);
  return std::move(made.table);
}

// Every look-up of the flat arrays x1 and x2, as a dict of arrays of the same length.
py::dict lookup(const hwprops::Table& table, const std::string& pair,
                py::array_t<double, py::array::c_style | py::array::forcecast> x1,
                py::array_t<double, py::array::c_style | py::array::forcecast> x2,
                std::uint32_t threads) {
  hwprops::TableInput input;
  if (!hwprops::table_input_from_name(pair, &input)) {
    throw py::value_error("unknown pair '" + pair + "': 'vu', 'ph', 'pt', 'ps' or 'hs'");
  }
  // The number of dimensions is tested first because shape(0) itself raises for a zero-dimensional
  // array. Lengths 3 and 1 are refused too: nothing is broadcast here.
  if (x1.ndim() != 1 || x2.ndim() != 1 || x1.shape(0) != x2.shape(0)) {
    throw py::value_error("x1 and x2 must be flat arrays of one length");
  }
  const std::size_t n = static_cast<std::size_t>(x1.shape(0));
  // Results land in plain C++ memory because NumPy arrays can't be created while the GIL is
  // released.
  std::vector<hwprops::TableState> states(n);
  {
    // The braces end the release before the Python objects below are made. The parameters x1 and
    // x2 hold their arrays through the call, and c_style keeps the elements contiguous for the raw
    // pointers.
    py::gil_scoped_release release;
    table.lookup_many(input, x1.data(), x2.data(), n, states.data(), threads);
  }
  py::dict out;
  // Turns an array of structs into one array per property: with n = 3, each column gets three
  // values, and n = 0 gives empty columns.
  for (const NumberField& f : kNumbers) {
    py::array_t<double> column(static_cast<py::ssize_t>(n));
    double* p = column.mutable_data();
    for (std::size_t k = 0; k < n; ++k) p[k] = states[k].*f.member;
    out[f.name] = column;
  }
  py::array_t<std::int32_t> status(static_cast<py::ssize_t>(n)), phase(static_cast<py::ssize_t>(n));
  py::array_t<bool> near(static_cast<py::ssize_t>(n));
  for (std::size_t k = 0; k < n; ++k) {
    // A point's status is returned as data and not raised, so one point's outcome doesn't discard
    // the others; callers must read it beside the numbers.
    status.mutable_data()[k] = static_cast<std::int32_t>(states[k].status);
    phase.mutable_data()[k] = static_cast<std::int32_t>(states[k].phase);
    near.mutable_data()[k] = states[k].near_critical;
  }
  out["status"] = status;
  out["phase"] = phase;
  out["near_critical"] = near;
  return out;
}

}  // namespace

void register_table(py::module_& m) {
  py::class_<hwprops::Table> t(m, "Table",
                               "A spline property table built from an equation (see "
                               "hwprops.Table).");
  t.def(py::init([](int equation, double min_temperature, double max_temperature,
                    double min_pressure, double max_pressure, std::int32_t subcritical_nodes,
                    std::int32_t supercritical_nodes, std::int32_t volume_nodes,
                    std::uint32_t threads) {
          hwprops::TableOptions o;
          o.equation = static_cast<hwprops::Equation>(equation);
          o.min_temperature = min_temperature;
          o.max_temperature = max_temperature;
          o.min_pressure = min_pressure;
          o.max_pressure = max_pressure;
          o.subcritical_nodes = subcritical_nodes;
          o.supercritical_nodes = supercritical_nodes;
          o.volume_nodes = volume_nodes;
          o.threads = threads;
          // Only C++ values are used from here on. If made_or_raise throws, unwinding takes the
          // GIL back before pybind11 sets the Python exception.
          py::gil_scoped_release release;
          return made_or_raise(hwprops::Table::build(o));
        }),
        py::arg("equation"), py::arg("min_temperature"), py::arg("max_temperature"),
        py::arg("min_pressure"), py::arg("max_pressure"), py::arg("subcritical_nodes"),
        py::arg("supercritical_nodes"), py::arg("volume_nodes"), py::arg("threads"));
  t.def_static("load", [](const std::string& path) {
    return made_or_raise(hwprops::Table::load(path));
  });
  t.def("save", [](const hwprops::Table& table, const std::string& path) {
    // An empty string means the save succeeded; other text becomes the ValueError message.
    const std::string e = table.save(path);
    if (!e.empty()) throw py::value_error(e);
  });
  t.def("lookup", &lookup, py::arg("pair"), py::arg("x1"), py::arg("x2"), py::arg("threads"));
  t.def_property_readonly("bytes", &hwprops::Table::bytes);
  // Builds a new dict at each access, so editing it leaves the table alone. The keys match the
  // constructor's keywords except threads, which a caller must add to pass them back.
  t.def_property_readonly("options", [](const hwprops::Table& table) {
    const hwprops::TableOptions o = table.options();
    py::dict d;
    d["equation"] = static_cast<int>(o.equation);
    d["min_temperature"] = o.min_temperature;
    d["max_temperature"] = o.max_temperature;
    d["min_pressure"] = o.min_pressure;
    d["max_pressure"] = o.max_pressure;
    d["subcritical_nodes"] = o.subcritical_nodes;
    d["supercritical_nodes"] = o.supercritical_nodes;
    d["volume_nodes"] = o.volume_nodes;
    return d;
  });
}
