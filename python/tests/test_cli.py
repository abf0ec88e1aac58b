"""python3 -m hwprops: one state as text, JSON and CSV, a table over a grid, failures and usage
errors by exit status, and the progress bar only on a terminal."""
import csv
import io
import json
import os
import subprocess
import sys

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
    for args in (("state", "P=1e5", "X=2"), ("state", "P=1e5", "T=abc"), ("state", "T=25", "v=1"),
                 ("table", "--pair", "PT", "--P", "1e5:1e6:3"),
                 ("table", "--pair", "PQ", "--P", "1e5", "--T", "25"),
                 ("table", "--pair", "PT", "--P", "1e5:1e6", "--T", "25")):
        out = run(*args)
        assert out.returncode == 2 and out.stdout == "", args
    sat = run("saturation", "T=100", "--json")
    assert json.loads(sat.stdout)["p"] == hwprops.saturation(T=100.0).p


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
