"""Property series from Python and the command line: the rows are the library's states at the
given values, with the saturated liquid and vapour inserted where the series crosses the line."""
import csv
import io
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import hwprops


def run(*args):
    return subprocess.run([sys.executable, "-m", "hwprops", *args], capture_output=True,
                          text=True, env=os.environ)


def same_bits(a, b):
    return np.array_equal(np.asarray(a).view(np.uint64), np.asarray(b).view(np.uint64))


@pytest.mark.parametrize("equation", ["library", "iapws2017"])
def test_isotherm_rows_are_the_solved_states_with_the_saturated_ones_inserted(equation):
    t = hwprops.isotherm(300.0, P=(1e5, 2e7), step=1e5, equation=equation)
    given = 1e5 + np.arange(200) * 1e5
    assert t.rows() == 202
    sat = hwprops.saturation(T=300.0, equation=equation)
    at = int(np.searchsorted(given, sat.p))
    assert list(t.kind[at:at + 2]) == ["saturated_vapour", "saturated_liquid"]
    assert (t.kind[:at] == "state").all() and (t.kind[at + 2:] == "state").all()
    grid = np.r_[np.arange(at), np.arange(at + 2, 202)]
    assert np.array_equal(t.pressure[grid], given)
    solved = hwprops.solve("PT", given, 300.0, transport=True, equation=equation)
    for name in ("volume", "enthalpy", "entropy", "cp", "speed_of_sound", "viscosity",
                 "thermal_conductivity"):
        assert same_bits(t[name][grid], solved[name]), name
    assert t.volume[at] == sat.v_vapour and t.volume[at + 1] == sat.v_liquid
    assert t.pressure[at] == sat.p == t.pressure[at + 1]
    assert list(t.quality[at:at + 2]) == [1.0, 0.0]
    assert (t.status == hwprops.Status.ok).all()


def test_isobar_isochore_and_saturation_tables():
    b = hwprops.isobar(1e5, T=(300.0, 20.0), count=15)
    assert b.rows() == 17
    assert list(b.kind[b.kind != "state"]) == ["saturated_vapour", "saturated_liquid"]
    assert np.all(np.diff(b.temperature) <= 0)

    c = hwprops.isochore(0.01, T=(150.0, 420.0), step=10.0)
    inside = c.kind == "two_phase"
    grid = inside | (c.kind == "state")
    assert inside[:5].all() and np.all(c.volume[grid] == 0.01) and grid.sum() == 28
    edge = np.flatnonzero(c.kind == "saturated_vapour")
    assert len(edge) == 1 and c.kind[edge[0] - 1] == "saturated_liquid"
    assert c.volume[edge[0]] == pytest.approx(0.01, rel=1e-9)

    s = hwprops.saturation_table(P=(1e4, 3e7), step=1e6)
    ok = s.kind != "failed"
    assert list(s.kind[:2]) == ["saturated_liquid", "saturated_vapour"]
    failed = np.flatnonzero(~ok)
    assert len(failed) > 0 and (s.status[failed] == hwprops.Status.out_of_range).all()
    assert (s.pressure[failed] > hwprops.critical_point()[2]).all()
    given = 1e4 + np.arange(30) * 1e6
    assert np.array_equal(s.pressure[ok][::2], given[given < hwprops.critical_point()[2]])
    ref = hwprops.saturation(P=s.pressure[ok][::2])
    assert same_bits(s.volume[ok][::2], ref.v_liquid)
    assert same_bits(s.volume[ok][1::2], ref.v_vapour)
    assert np.isfinite(s.surface_tension[ok]).all()


def test_units_of_every_column():
    t = hwprops.saturation_table(T=(25.0, 100.0), step=25.0)
    assert set(t.units) >= set(hwprops.PROPERTIES) | {"quality", "viscosity", "surface_tension"}
    assert t.units["thermal_conductivity"] == "W/(m K)" and t.units["pressure"] == "Pa"


@pytest.mark.parametrize("call, message", [
    (lambda: hwprops.isotherm(300.0, P=(1e5, 1e5), step=1e4), "ends are equal"),
    (lambda: hwprops.isotherm(300.0, P=(1e5, 2e7)), "step or a count"),
    (lambda: hwprops.isotherm(300.0, P=(1e5, 2e7), step=1e5, count=3), "step or a count"),
    (lambda: hwprops.isobar(1e5, T=(100.0, 25.0), step=5.0), "leads away"),
    (lambda: hwprops.isobar(1e5, T=(25.0, 30.0), step=10.0), "longer than the range"),
    (lambda: hwprops.isochore(-1.0, T=(25.0, 30.0), count=3), "not a state"),
    (lambda: hwprops.isobar(1e5, T=(25.0, 30.0), count=1), "below 2"),
    (lambda: hwprops.isobar(1e5, T=(25.0, 30.0), count=3, equation="other"), "unknown equation"),
])
def test_bad_ranges_raise_value_error(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_arguments_of_the_wrong_shape_raise_type_error():
    with pytest.raises(TypeError):
        hwprops.isotherm(300.0, P=1e5, step=1e4)
    with pytest.raises(TypeError):
        hwprops.saturation_table(T=(25.0, 50.0), P=(1e5, 2e5), step=1.0)


# Every equation the library has, by its name on the command line, each row that equation's
# own (its saturated rows at its own saturation pressure).
@pytest.mark.parametrize("equation", ["library", "iapws2017", "iapws95"])
def test_command_line_isotherm_csv_carries_every_digit_and_unit(equation):
    out = run("isotherm", "T=300", "P=1e5:2e7:1e5", "--csv", "--equation", equation)
    assert out.returncode == 0 and out.stderr == ""
    rows = list(csv.reader(io.StringIO(out.stdout)))
    header, body = rows[0], rows[1:]
    assert header[:4] == ["row", "status", "temperature [deg C]", "pressure [Pa]"]
    assert "viscosity [Pa s]" in header and "prandtl" in header
    t = hwprops.isotherm(300.0, P=(1e5, 2e7), step=1e5, equation=equation)
    assert len(body) == t.rows()
    assert [r[0] for r in body] == list(t.kind)
    h = header.index("enthalpy [J/kg]")
    assert [float(r[h]) for r in body] == list(t.enthalpy)


def test_command_line_forms_and_usage_errors():
    js = json.loads(run("saturation-table", "T=360:380:10", "--json").stdout)
    assert js["units"]["pressure"] == "Pa"
    assert [r["row"] for r in js["rows"]] == ["saturated_liquid", "saturated_vapour",
                                             "saturated_liquid", "saturated_vapour", "failed"]
    assert js["rows"][-1]["status"] == "out_of_range" and js["rows"][-1]["enthalpy"] is None
    text = run("isobar", "P=1e5", "T=25:200", "--count", "8",
               "--columns", "temperature,enthalpy").stdout.splitlines()
    assert text[0].split() == ["temperature", "enthalpy", "row"]
    assert text[1].split() == ["deg", "C", "J/kg"]
    assert [line.split()[-1] for line in text[2:] if len(line.split()) == 3] == [
        "saturated_liquid", "saturated_vapour"]
    assert len(text) == 2 + 8 + 2
    for args in (["isotherm", "T=300"], ["isotherm", "T=300", "P=1e5:2e7"],
                 ["isotherm", "T=300", "P=1e5:1e5:1"], ["isobar", "T=300", "P=1e5:2e5:1e4"],
                 ["isotherm", "T=300", "P=1e5:2e7:1e5", "--columns", "colour"]):
        bad = run(*args)
        assert bad.returncode == 2 and bad.stdout == "" and bad.stderr.startswith("hwprops"), args
    # The other commands are still there.
    assert run("state", "P=1e5", "T=25").returncode == 0


def test_readme_example_table_is_the_program_output():
    """The README's example isobar: the block is what the command prints today, and its
    inserted rows stand where the library's saturation puts them (101.04875 deg C at 1e5 Pa,
    between the given 100 and 125 deg C), the liquid first."""
    readme = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
    with open(readme, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines)
                 if line.startswith("$ python3 -m hwprops isobar"))
    end = lines.index("```", start)
    shown = lines[start + 1:end]
    out = run(*lines[start].split()[4:])
    assert out.returncode == 0
    assert out.stdout.splitlines() == shown
    temperatures = [line.split()[0] for line in shown[2:]]
    assert temperatures == ["50", "75", "100", "101.04875", "101.04875", "125", "150"]
    assert [line.split()[-1] for line in shown[5:7]] == ["saturated_liquid", "saturated_vapour"]
