"""python3 -m hwprops: one state as text, JSON and CSV, a table over a grid, failures and usage
errors by exit status, and the progress bar only on a terminal."""
import csv
import io
import json
import os
import pathlib
import re
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import hwprops
from hwprops import __main__ as cli


def run(*args):
    return subprocess.run([sys.executable, "-m", "hwprops", *args], capture_output=True,
                          text=True, env=os.environ)


def test_state_as_text_json_and_csv_carry_the_library_values():
    r = hwprops.state(P=1e5, T=25.0)
    text = run("state", "P=1e5", "T=25")
    assert text.returncode == 0 and text.stderr == ""
    lines = {line.split()[0]: line.split()[1:] for line in text.stdout.splitlines()}
    assert lines["enthalpy"] == [f"{r.enthalpy:.10g}", "J/kg"]
    assert lines["status"] == ["ok"] and lines["phase"] == ["liquid"]
    js = json.loads(run("state", "P=1e5", "T=25", "--json").stdout)
    assert js["enthalpy"] == r.enthalpy and js["cp"] == r.cp  # every digit
    assert js["status"] == "ok" and js["quality"] is None  # NaN as null
    rows = list(csv.reader(io.StringIO(run("state", "T=25", "P=1e5", "--csv").stdout)))
    assert len(rows) == 2 and rows[0][:2] == ["temperature", "pressure"]
    values = dict(zip(*rows))
    assert float(values["speed_of_sound"]) == r.speed_of_sound
    two = json.loads(run("state", "P=1e5", "h=1e6", "--json").stdout)
    assert two["status"] == "two_phase" and 0 < two["quality"] < 1


def test_failures_and_usage_errors_by_exit_status():
    out = run("state", "P=1e5", "T=900")
    assert out.returncode == 1 and out.stdout == ""
    assert "out_of_range" in out.stderr and "900" in out.stderr
    sat = run("saturation", "T=100", "--json")
    assert json.loads(sat.stdout)["p"] == hwprops.saturation(T=100.0).p


# Usage errors: status 2, nothing on standard output, one line on standard error that names what
# is wrong (never a traceback).
USAGE_ERRORS = [
    (("state", "P=1e5", "X=2"), "X=2"),
    (("state", "P=1e5", "T=abc"), "not a number"),
    (("state", "T=25", "v=1"), "at(t, v)"),
    (("state", "P=1e5", "P=2e5"), "two different"),
    (("state", "P=1e5", "T=25", "--equation", "steam"), "--equation"),
    (("table", "--pair", "PT", "--P", "1e5:1e6:3"), "--T"),
    (("table", "--pair", "pressure_temperature", "--P", "1e5"), "--P and --T"),
    (("table", "--pair", "temperature_quality", "--T", "100"), "--T and --x"),
    (("table", "--pair", "PQ", "--P", "1e5", "--T", "25"), "PQ"),
    (("table", "--pair", "PT", "--P", "1e5:1e6", "--T", "25"), "start:stop:count"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--threads", "0"), "--threads"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--threads", "-1"), "--threads"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--threads", "two"), "--threads"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--columns", "colour"), "colour"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--equation", "x"), "--equation"),
    (("saturation", "h=1e6"), "T=VALUE"),
    (("state", "P=1e5", "T=25", "--reference", "steam_tables"), "--reference"),
    (("saturation", "T=100", "--reference", "25,1e5,0,0"), "--reference"),
    (("table", "--pair", "PT", "--P", "1e5", "--T", "25", "--reference", "custom"), "--reference"),
    (("flash",), "flash"),
    ((), "command"),
]


@pytest.mark.parametrize("args, named", USAGE_ERRORS)
def test_a_usage_error_is_one_line_and_status_2(args, named):
    out = run(*args)
    assert out.returncode == 2 and out.stdout == "", out.stderr
    assert out.stderr.count("\n") == 1 and out.stderr.endswith("\n"), out.stderr
    assert "error:" in out.stderr and named in out.stderr


def test_version_is_the_projects():
    # The version the build was configured with, read from the project's own CMakeLists.txt.
    top = pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt"
    version = re.search(r"project\(\w+\s+VERSION\s+([0-9.]+)", top.read_text()).group(1)
    out = run("--version")
    assert out.returncode == 0 and out.stdout == f"python3 -m hwprops {version}\n"


@pytest.mark.parametrize("equation", ["iapws2017", "iapws95"])
def test_equation_is_chosen_on_every_command(equation):
    lib = json.loads(run("state", "P=1e5", "T=25", "--json").stdout)
    ref = json.loads(run("state", "P=1e5", "T=25", "--json", "--equation", equation).stdout)
    expected = hwprops.state(P=1e5, T=25.0, equation=equation)
    assert ref["enthalpy"] == expected.enthalpy and ref["equation"] == equation
    assert ref["enthalpy"] != lib["enthalpy"] and lib["equation"] == "library"
    sat = json.loads(run("saturation", "T=100", "--json", "--equation", equation).stdout)
    assert sat["p"] == hwprops.saturation(T=100.0, equation=equation).p
    assert sat["p"] != hwprops.saturation(T=100.0).p
    # The library's pair names work as --pair, their words naming the ranges.
    table = run("table", "--pair", "pressure_temperature", "--P", "1e5,1e7", "--T", "25",
                "--csv", "--columns", "enthalpy", "--equation", equation)
    rows = list(csv.reader(io.StringIO(table.stdout)))
    assert rows[0] == ["P", "T", "status", "enthalpy"]
    assert [float(r[3]) for r in rows[1:]] == list(
        hwprops.solve("PT", [1e5, 1e7], 25.0, equation=equation).enthalpy)


# --reference: each command's numbers are the library's in that reference, given energies and
# entropies read in it (h=5e4 at 1 bar: a liquid near 16 deg C from the triple point's zero, a
# mixture from the boiling point's).
REFERENCE_RUNS = [
    (("state", "P=1e5", "T=25"), dict(P=1e5, T=25.0)),
    (("state", "P=1e5", "h=5e4"), dict(P=1e5, h=5e4)),
    (("state", "T=150", "s=1500", "--equation", "iapws2017"), dict(T=150.0, s=1500.0,
                                                                     equation="iapws2017")),
    (("state", "P=1e5", "x=0.5"), dict(P=1e5, x=0.5)),
]


@pytest.mark.parametrize("reference", ["triple_point_liquid", "normal_boiling_point"])
@pytest.mark.parametrize("args, given", REFERENCE_RUNS)
def test_reference_is_chosen_on_state(args, given, reference):
    out = run(*args, "--json", "--reference", reference)
    assert out.returncode == 0, out.stderr
    js = json.loads(out.stdout)
    expected = hwprops.state(reference=reference, **given)
    own = hwprops.state(**given) if "h" not in given and "s" not in given else None
    for name in ("temperature", "enthalpy", "entropy", "internal_energy", "helmholtz_energy"):
        assert js[name] == getattr(expected, name), name
    if own is not None:  # given T, P or x: the same state, its energies moved
        assert js["temperature"] == own.temperature and js["enthalpy"] != own.enthalpy


def test_reference_is_chosen_on_saturation_and_table():
    for reference in ("own", "triple_point_liquid", "normal_boiling_point"):
        sat = json.loads(run("saturation", "P=101325", "--json", "--reference", reference).stdout)
        expected = hwprops.saturation(P=101325.0, reference=reference)
        assert [sat[k] for k in ("h_liquid", "s_liquid", "u_vapour", "t")] == [
            expected.h_liquid, expected.s_liquid, expected.u_vapour, expected.t]
    # The fixed zeros where they belong, on the library's equation and the 2017 one.
    for equation, t in (("library", "3.82"), ("iapws2017", "3.819")):
        sat = json.loads(run("saturation", f"T={t}", "--json", "--equation", equation,
                             "--reference", "triple_point_liquid").stdout)
        assert abs(sat["u_liquid"]) < 1e-6 and abs(sat["s_liquid"]) < 1e-9
    table = run("table", "--pair", "Ph", "--P", "1e5,1e6", "--h", "0,2e6", "--csv",
                "--columns", "temperature,enthalpy,entropy", "--reference", "normal_boiling_point")
    rows = list(csv.reader(io.StringIO(table.stdout)))
    a = hwprops.solve("Ph", [1e5, 1e5, 1e6, 1e6], [0.0, 2e6, 0.0, 2e6],
                      reference="normal_boiling_point")
    assert [[float(x) for x in r[3:]] for r in rows[1:]] == [
        [a.temperature[i], a.enthalpy[i], a.entropy[i]] for i in range(4)]


def test_table_is_the_grid_in_pair_order_with_every_property():
    out = run("table", "--pair", "PT", "--P", "1e5:1e7:20", "--T", "25:350:14", "--csv")
    assert out.returncode == 0 and out.stderr == ""  # no bar: standard error is a pipe
    rows = list(csv.reader(io.StringIO(out.stdout)))
    header, body = rows[0], rows[1:]
    assert header[:3] == ["P", "T", "status"] and set(hwprops.PROPERTIES) <= set(header)
    assert len(body) == 20 * 14
    p, t = np.meshgrid(np.linspace(1e5, 1e7, 20), np.linspace(25, 350, 14), indexing="ij")
    expected = hwprops.solve("PT", p.ravel(), t.ravel())
    column = {name: i for i, name in enumerate(header)}
    for k, row in enumerate(body):
        assert float(row[0]) == p.ravel()[k] and float(row[1]) == t.ravel()[k]
        assert row[2] == hwprops.Status(expected.status[k]).name
        assert float(row[column["enthalpy"]]) == expected.enthalpy[k]
    # The letters in the other order swap the columns, not the states.
    swapped = run("table", "--pair", "TP", "--T", "25,50", "--P", "1e5", "--json",
                  "--columns", "enthalpy")
    data = json.loads(swapped.stdout)
    assert [d["T"] for d in data] == [25.0, 50.0] and set(data[0]) == {"T", "P", "status",
                                                                        "enthalpy"}
    assert data[1]["enthalpy"] == hwprops.state(P=1e5, T=50.0).enthalpy
    text = run("table", "--pair", "Ph", "--P", "1e4:1e6:3:log", "--h", "1e6").stdout.splitlines()
    assert text[0].split()[:3] == ["P", "h", "status"] and text[1].split()[:2] == ["Pa", "J/kg"]
    assert [line.split()[2] for line in text[2:]] == ["two_phase"] * 3


class _Terminal(io.StringIO):
    def isatty(self):
        return True


def test_the_progress_bar_is_drawn_only_on_a_terminal():
    bar = cli._Progress(10, _Terminal())
    bar.update(5)
    bar.close()
    assert "5/10" in bar.stream.getvalue() and "#" * 20 in bar.stream.getvalue()
    quiet = cli._Progress(10, io.StringIO())
    quiet.update(5)
    quiet.close()
    assert quiet.stream.getvalue() == ""


def test_ctrl_c_during_a_table_ends_with_status_130_and_no_traceback():
    # A table of four million rows takes seconds: interrupted once its first rows are out.
    p = subprocess.Popen([sys.executable, "-m", "hwprops", "table", "--pair", "PT",
                          "--P", "1e5:1e8:2000", "--T", "25:700:2000", "--csv"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=os.environ)
    assert p.stdout.read(4096).startswith(b"P,T,status,")
    p.send_signal(signal.SIGINT)
    start = time.monotonic()
    rest = p.stdout.read()  # the reader keeps reading: the program must not wait on the pipe
    err = p.stderr.read()
    assert p.wait(timeout=30) == 130
    assert time.monotonic() - start < 10
    assert b"Traceback" not in err and err == b"", err
    assert len(rest) < 2_000_000_000


def test_a_large_csv_table_streams_in_bounded_time_and_memory():
    # 2000 x 2000 = 4 million rows; formatted in Python, one value at a time, this took over
    # a minute and held every column of the grid (gigabytes) before the first row was written.
    p = subprocess.Popen([sys.executable, "-m", "hwprops", "table", "--pair", "PT",
                          "--P", "1e5:1e8:2000", "--T", "25:700:2000", "--csv",
                          "--columns", "enthalpy"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=os.environ)
    start = time.monotonic()
    lines, last, tail = 0, b"", b""
    while chunk := p.stdout.read(1 << 20):
        lines += chunk.count(b"\n")
        tail = (tail + chunk)[-200:]
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.monotonic() - start
    assert os.waitstatus_to_exitcode(status) == 0 and p.stderr.read() == b""
    assert lines == 1 + 2000 * 2000
    last = tail.splitlines()[-1].split(b",")
    assert float(last[0]) == 1e8 and float(last[1]) == 700.0 and last[2] == b"ok"
    assert float(last[3]) == hwprops.state(P=1e8, T=700.0).enthalpy
    assert elapsed < 25, elapsed  # about 3 s here
    assert usage.ru_maxrss < 400_000, usage.ru_maxrss  # kB


def test_table_values_read_back_exactly_across_blocks(monkeypatch):
    # Blocks of 7 rows: the grid's order, the CSV's numbers and the JSON's objects must carry
    # over block boundaries; every property, NaN for a failed state and the two-phase ones.
    monkeypatch.setattr(cli, "_SLICE", 7)
    p, t = np.array([1e3, 1e5, 3e6, 1e8]), np.array([-50.0, 25.0, 100.0, 374.0, 799.0])
    expected = hwprops.solve("PT", np.repeat(p, t.size), np.tile(t, p.size))
    columns = list(hwprops.PROPERTIES) + ["quality", "evaluations"]
    out = io.StringIO()
    assert cli.main(["table", "--pair", "PT", "--P", ",".join(map(repr, p)),
                     "--T=" + ",".join(map(repr, t)), "--csv", "--columns", ",".join(columns)],
                    out) == 0
    rows = list(csv.reader(io.StringIO(out.getvalue())))
    assert rows[0] == ["P", "T", "status"] + columns and len(rows) == 1 + p.size * t.size
    names = [hwprops.Status(s).name for s in expected.status]
    assert [r[2] for r in rows[1:]] == names and "out_of_range" in names
    for j, name in enumerate(columns):
        got = np.array([float(r[3 + j]) for r in rows[1:]])
        np.testing.assert_array_equal(got, expected[name], err_msg=name)  # NaN where NaN
    js = io.StringIO()
    cli.main(["table", "--pair", "TP", "--T", "25,100", "--P", "1e3,1e5,1e7,1e8", "--json",
              "--columns", "enthalpy"], js)
    data = json.loads(js.getvalue())
    assert [(d["T"], d["P"]) for d in data] == [(a, b) for a in (25.0, 100.0)
                                                 for b in (1e3, 1e5, 1e7, 1e8)]
    assert data[5]["enthalpy"] == hwprops.state(P=1e5, T=100.0).enthalpy


def _edge_doubles():
    rng = np.random.default_rng(26)
    every_bit = rng.integers(0, 2**64, size=200_000, dtype=np.uint64).view(np.float64)
    tens = 10.0 ** np.arange(-323, 309)
    return np.concatenate([
        every_bit[np.isfinite(every_bit)],                   # every exponent and significand
        tens, np.nextafter(tens, 0), np.nextafter(tens, np.inf),  # where log10 is one off
        2.0 ** np.arange(-1074, 1024), np.nextafter(2.0 ** np.arange(-1073, 1024), 0),
        [5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 1 / 3, 9.5, 1e23]])


def test_csv_numbers_read_back_as_the_same_double():
    # Checked by Python's own float parser, against every finite double kind and the specials.
    x = _edge_doubles()
    x = np.concatenate([x, -x, [0.0, -0.0, np.nan, np.inf, -np.inf]])
    text = cli._csv_block([cli._float_column(x)]).decode("ascii").split("\n")
    assert text[-1] == "" and len(text) == x.size + 1
    back = np.array([float(s) for s in text[:-1]])
    assert np.array_equal(back, x, equal_nan=True)
    assert np.array_equal(np.signbit(back[~np.isnan(x)]), np.signbit(x[~np.isnan(x)]))
    assert text[-6:-1] == ["0", "-0", "nan", "inf", "-inf"]
    # Seventeen digits at most, the trailing zeros dropped.
    assert max(len(s) for s in text) <= 24
    assert cli._csv_block([cli._float_column(np.array([25.0, 1e5, -0.5, 1e-300]))]) == \
        b"2.5e+01\n1e+05\n-5e-01\n1e-300\n"
    assert cli._csv_block([cli._int_column(np.array([0, 7, -12, 10**17]))]) == \
        b"0\n7\n-12\n100000000000000000\n"


def test_csv_numbers_where_the_long_double_is_a_double(monkeypatch):
    # Such platforms (no extended precision) write each value with repr(): slower, as exact.
    monkeypatch.setattr(cli, "_EXTENDED", False)
    x = np.concatenate([_edge_doubles()[::50], [0.0, -0.0, np.nan, np.inf, -np.inf]])
    text = cli._csv_block([cli._float_column(x), cli._float_column(-x)]).decode("ascii")
    rows = [line.split(",") for line in text.splitlines()]
    assert np.array_equal([float(a) for a, _ in rows], x, equal_nan=True)
    assert np.array_equal([float(b) for _, b in rows], -x, equal_nan=True)


def test_arguments_the_library_refuses_are_usage_errors_with_nothing_written(monkeypatch, capsys):
    # Whatever bound the library puts on an argument (threads, say): one line, status 2, and no
    # header or partial table on standard output.
    def refuse(*args, **kwargs):
        raise ValueError("threads must be at most 64")

    monkeypatch.setattr(hwprops, "solve", refuse)
    for form in ("--csv", "--json"):
        out = io.StringIO()
        with pytest.raises(SystemExit) as ended:
            cli.main(["table", "--pair", "PT", "--P", "1e5", "--T", "25", form, "--threads",
                      "1000"], out)
        assert ended.value.code == 2 and out.getvalue() == ""
        err = capsys.readouterr().err
        assert err.count("\n") == 1 and "at most 64" in err
