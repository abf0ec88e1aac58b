"""Transport properties from the package: the C++ API's numbers to the last bit through the
scalar and the array paths (single phases, two-phase mixtures with their saturated states,
states without transport properties), computed only on request, and the surface tension against
the release's table."""
import csv
import math
import pathlib

import numpy as np
import pytest

import hwprops
from hwprops import Pair

VALUES = hwprops.TRANSPORT_PROPERTIES
FLAGS = ("viscosity_in_range", "conductivity_in_range", "releases_definition")
STATUS_CODES = {name: code for code, name in hwprops.TRANSPORT_STATUSES.items()}


def same(a, b):
    """Equal to the last bit, NaN equal to NaN."""
    a, b = np.asarray(a, float), np.asarray(b, float)
    return a.shape == b.shape and bool(np.all((a == b) | (np.isnan(a) & np.isnan(b))))


def expected(row):
    """A reference row as a dict: transport_status, the values, the flags and each phase's values."""
    status, *rest = row
    values, flags, liquid, vapour = rest[:5], rest[5:8], rest[8:13], rest[13:18]
    d = {"transport_status": status}
    d.update(zip(VALUES, values))
    d.update((name, bool(f)) for name, f in zip(FLAGS, flags))
    d.update((name + "_liquid", x) for name, x in zip(VALUES, liquid))
    d.update((name + "_vapour", x) for name, x in zip(VALUES, vapour))
    return d


def check(get, want, element=None):
    """Every transport attribute of a result (get(name)) against the reference."""
    for name, value in want.items():
        got = get(name)
        if name == "transport_status":
            # A scalar result names its status, an array holds the code.
            assert got == (hwprops.TRANSPORT_STATUSES[value] if element is None else value)
        elif name in FLAGS:
            assert bool(got) == value
        else:
            assert same(got, value), name


# A liquid, a vapour, a near-critical and a supercritical state, a superheated liquid, two-phase
# mixtures at 1 bar and 5 MPa.
SOLVES = [
    (Pair.pressure_temperature, 1.0e5, 25.0, 0),
    (Pair.pressure_temperature, 1.0e5, 300.0, 0),
    (Pair.pressure_temperature, 2.2e7, 372.0, 0),
    (Pair.pressure_temperature, 3.0e7, 500.0, 0),
    (Pair.pressure_temperature, 1.0e5, 110.0, 1),
    (Pair.enthalpy_pressure, 1.0e6, 1.0e5, 0),
    (Pair.pressure_entropy, 5.0e6, 4000.0, 0),
]


def test_solve_with_transport_agrees_with_the_cpp_api(cpp_reference):
    rows = cpp_reference([f"transport_solve {int(c)} {x1!r} {x2!r} {ph}"
                          for c, x1, x2, ph in SOLVES])
    statuses = set()
    for (code, x1, x2, phase), row in zip(SOLVES, rows):
        want = expected(row)
        statuses.add(want["transport_status"])
        r = hwprops.solve(code, x1, x2, phase=hwprops.Phase(phase), transport=True)
        check(lambda name: getattr(r, name), want)
        d = r.as_dict()
        check(lambda name: d[name], want)
        a = hwprops.solve(code, np.array([x1, x1]), np.array([x2, x2]),
                          phase=hwprops.Phase(phase), transport=True)
        for i in range(2):
            check(lambda name: a[name][i], want, element=i)
        if r.status == hwprops.Status.two_phase:
            assert math.isnan(r.viscosity) and r.viscosity_liquid > r.viscosity_vapour > 0
    assert statuses == {STATUS_CODES["ok"], STATUS_CODES["mixture"]}


def test_at_with_transport_agrees_with_the_cpp_api(cpp_reference):
    tv = [(25.0, 0.0009), (100.0, 1.5), (350.0, 0.004), (300.0, 0.01), (600.0, 0.03)]
    rows = cpp_reference([f"transport_at {t!r} {v!r}" for t, v in tv])
    a = hwprops.at(np.array([t for t, _ in tv]), np.array([v for _, v in tv]), transport=True)
    seen = set()
    for i, ((t, v), row) in enumerate(zip(tv, rows)):
        want = expected(row)
        seen.add(want["transport_status"])
        r = hwprops.at(t, v, transport=True)
        check(lambda name: getattr(r, name), want)
        check(lambda name: a[name][i], want, element=i)
    # 350 deg C, 0.004 m3/kg is inside the dome: no state of the fluid.
    assert seen == {STATUS_CODES["ok"], STATUS_CODES["unstable"]}
    assert a.viscosity_in_range.dtype == np.bool_ and a.transport_status.dtype == np.int32
    assert not a.viscosity_in_range[4] and not a.conductivity_in_range[4]  # 873 K


def test_transport_is_computed_on_request_only():
    r = hwprops.state(P=1e5, T=25.0)
    for name in VALUES + FLAGS + ("transport_status", "viscosity_liquid"):
        with pytest.raises(AttributeError, match="transport=True"):
            getattr(r, name)
    assert "viscosity" not in r.as_dict()
    assert "viscosity" not in hwprops.state(P=np.array([1e5]), T=25.0)
    assert "viscosity" not in hwprops.at([25.0], [0.0009])
    # The keyword form and the array form of state() pass it on.
    t = hwprops.state(P=1e5, T=25.0, transport=True)
    assert same(t.viscosity, hwprops.solve("PT", 1e5, 25.0, transport=True).viscosity)
    assert same(hwprops.state(P=[1e5], T=25.0, transport=True).viscosity, [t.viscosity])
    assert not t.releases_definition and t.viscosity_in_range and t.transport_status == "ok"
    # The quantities that follow from the two and the state.
    assert t.kinematic_viscosity == pytest.approx(t.viscosity * t.volume, rel=1e-15)
    assert t.prandtl == pytest.approx(t.viscosity * t.cp / t.thermal_conductivity, rel=1e-15)


def surface_tension_table():
    path = (pathlib.Path(__file__).resolve().parents[2] / "tests" / "data" / "d2o2017"
            / "surface_tension_R5-85_check.csv")
    with open(path, newline="") as f:
        return [(float(r["T_K"]), r["sigma_mN_m"]) for r in csv.DictReader(f)]


def test_surface_tension_reproduces_the_release_table_and_is_nan_above_critical():
    rows = surface_tension_table()
    assert len(rows) == 20
    t = np.array([T - 273.15 for T, _ in rows])
    a = hwprops.surface_tension(t)
    for i, (T, printed) in enumerate(rows):
        decimals = len(printed.split(".")[1])
        assert abs(a[i] * 1e3 - float(printed)) <= 0.5 * 10.0 ** -decimals, T
        assert hwprops.surface_tension(float(t[i])) == a[i]
    low, high = hwprops.SURFACE_TENSION_RANGE
    assert hwprops.surface_tension(high) == 0.0
    grid = hwprops.surface_tension([[low - 0.01, 50.0], [high + 0.01, float("nan")]])
    assert grid.shape == (2, 2)
    # Below the release's range (a supercooled liquid) the value is given; above Tc it is NaN.
    assert grid[0, 0] > grid[0, 1] > 0 and np.isnan(grid[1]).all()
    assert isinstance(hwprops.surface_tension(100.0), float)
