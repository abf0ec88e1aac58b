"""The property tables from Python: a look-up over arrays against the library's own solve, the
mixture, the broadcast shapes, the refusals, and a save and load that gives the same numbers."""
import math

import numpy as np
import pytest

import hwprops


@pytest.fixture(scope="module")
def table():
    return hwprops.Table(equation="library", subcritical_nodes=121, supercritical_nodes=61,
                         volume_nodes=41)


def test_lookup_over_arrays_follows_the_equation(table):
    t = np.array([25.0, 150.0, 300.0, 500.0])
    p = np.array([1e5, 1e6, 2e7, 3e7])
    exact = hwprops.solve("PT", p, t)
    a = table.lookup("ph", p, exact.enthalpy)
    assert a.temperature.shape == (4,)
    assert list(a.status) == [0, 0, 0, 0]
    np.testing.assert_allclose(a.temperature, t, atol=1e-3)
    np.testing.assert_allclose(a.volume, exact.volume, rtol=1e-5)
    # The same states from (p, T) give back their enthalpy to rounding.
    b = table.lookup("pt", a.pressure, a.temperature)
    np.testing.assert_allclose(b.enthalpy, exact.enthalpy, rtol=1e-12)


def test_mixture_and_broadcast(table):
    sat = hwprops.saturation(T=150.0)
    h = sat.h_liquid + np.linspace(0.1, 0.9, 6).reshape(2, 3) * (sat.h_vapour - sat.h_liquid)
    a = table.lookup("ph", sat.p, h)
    assert a.quality.shape == (2, 3)
    assert (a.status == hwprops.TABLE_STATUSES.index("two_phase")).all()
    np.testing.assert_allclose(a.quality.ravel(), np.linspace(0.1, 0.9, 6), atol=1e-5)
    assert np.isnan(a.cp).all()


def test_refusals(table):
    a = table.lookup("pt", [float("nan"), 1e9], [25.0, 25.0])
    assert [hwprops.TABLE_STATUSES[s] for s in a.status] == ["invalid_input", "out_of_range"]
    assert np.isnan(a.temperature).all()
    with pytest.raises(ValueError, match="unknown pair"):
        table.lookup("tv", 1.0, 2.0)
    with pytest.raises(ValueError, match="min_pressure"):
        hwprops.Table(min_pressure=1e5, subcritical_nodes=21)


def test_save_and_load(table, tmp_path):
    path = tmp_path / "d2o.tbl"
    table.save(path)
    back = hwprops.Table.load(path)
    assert back.options["volume_nodes"] == 41
    a = table.lookup("vu", 0.01, 2.5e6)
    b = back.lookup("vu", 0.01, 2.5e6)
    assert a.pressure == b.pressure and not math.isnan(float(a.pressure))
    path.write_bytes(path.read_bytes()[:500])
    with pytest.raises(ValueError, match="truncated"):
        hwprops.Table.load(path)
