"""The series commands of python3 -m hwprops: printed fluid tables.

    python3 -m hwprops isotherm T=300 P=1e5:2e7:1e5 --csv     pressures by a step of 1e5 Pa
    python3 -m hwprops isobar P=1e5 T=25:300 --count 12
    python3 -m hwprops isochore v=0.01 T=150:420:10
    python3 -m hwprops saturation-table T=25:350:25 --json

The fixed value is NAME=VALUE; the range NAME=start:stop:step, or NAME=start:stop with --count N
(count values, ends included). P in Pa, T in deg C, v in m3/kg. Where the series crosses the
saturation line the saturated liquid and vapour rows are inserted, marked in the column `row`.
Text: the main properties with a line of units (--columns for others, --columns all for
every one); CSV: every column, its unit in the header ("pressure [Pa]"); JSON: the rows and the
units. Exit status 0 (a row without a state shows its status in the table), 2 for a usage
error.
"""

import argparse
import csv
import json
import math
import sys

import hwprops

COMMANDS = ("isotherm", "isobar", "isochore", "saturation-table")

# What each command fixes and varies: (fixed letter, varied letter).
_GIVEN = {"isotherm": ("T", "P"), "isobar": ("P", "T"), "isochore": ("v", "T"),
          "saturation-table": (None, None)}
_TEXT_COLUMNS = ("temperature", "pressure", "density", "volume", "internal_energy", "enthalpy",
                 "entropy", "cv", "cp", "speed_of_sound", "joule_thomson", "viscosity",
                 "thermal_conductivity")


def _usage(message):
    sys.stderr.write(f"hwprops: {message}\n")
    raise SystemExit(2)


def _number(text, item):
    try:
        return float(text)
    except ValueError:
        _usage(f"{item!r}: not a number: {text!r}")


def _words(items):
    """NAME=VALUE words to {NAME: text}."""
    given = {}
    for item in items:
        name, sep, text = item.partition("=")
        if not sep or name not in ("P", "T", "v") or name in given:
            _usage(f"{item!r}: give NAME=VALUE once each, NAME one of P, T, v")
        given[name] = (text, item)
    return given


def _range(text, item, count):
    parts = text.split(":")
    if count is None and len(parts) == 3:
        return (_number(parts[0], item), _number(parts[1], item)), _number(parts[2], item)
    if count is not None and len(parts) == 2:
        return (_number(parts[0], item), _number(parts[1], item)), None
    _usage(f"{item!r}: give start:stop:step, or start:stop with --count N")


def _parser(command):
    p = argparse.ArgumentParser(prog=f"python3 -m hwprops {command}",
                                description="A property series; the saturated rows are inserted "
                                            "where it crosses the saturation line.")
    p.add_argument("given", nargs="+", metavar="NAME=VALUE",
                   help="the fixed value and the range, e.g. T=300 P=1e5:2e7:1e5")
    p.add_argument("--count", type=int, help="count values from start to stop, ends included")
    p.add_argument("--columns", help="comma-separated columns, or 'all'")
    p.add_argument("--equation", default="library", choices=("library", "iapws2017", "iapws95"))
    g = p.add_mutually_exclusive_group()
    g.add_argument("--csv", dest="format", action="store_const", const="csv")
    g.add_argument("--json", dest="format", action="store_const", const="json")
    p.set_defaults(format="text")
    return p


def _series(command, args):
    given = _words(args.given)
    fixed_name, varied_name = _GIVEN[command]
    if command == "saturation-table":
        if len(given) != 1 or set(given) - {"T", "P"}:
            _usage("saturation-table takes T=start:stop:step or P=start:stop:step")
        (name, (text, item)), = given.items()
        span, step = _range(text, item, args.count)
        return hwprops.saturation_table(**{name: span}, step=step, count=args.count,
                                        equation=args.equation)
    if set(given) != {fixed_name, varied_name}:
        _usage(f"{command} takes {fixed_name}=VALUE and {varied_name}=start:stop:step")
    fixed = _number(*given[fixed_name])
    span, step = _range(*given[varied_name], args.count)
    call = {"isotherm": hwprops.isotherm, "isobar": hwprops.isobar,
            "isochore": hwprops.isochore}[command]
    return call(fixed, span, step, count=args.count, equation=args.equation)


def _text(x):
    x = float(x)
    return repr(x) if math.isfinite(x) else ("nan" if math.isnan(x) else str(x))


def _write(table, columns, form, out):
    n = table.rows()
    status = [hwprops.Status(int(s)).name for s in table["status"]]
    if form == "csv":
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["row", "status"] + [
            c if table.units[c] == "1" else f"{c} [{table.units[c]}]" for c in columns])
        for i in range(n):
            w.writerow([table.kind[i], status[i]] + [_text(table[c][i]) for c in columns])
    elif form == "json":
        rows = [dict({"row": str(table.kind[i]), "status": status[i]},
                     **{c: (float(table[c][i]) if math.isfinite(table[c][i]) else None)
                        for c in columns}) for i in range(n)]
        json.dump({"units": {c: table.units[c] for c in columns}, "rows": rows}, out, indent=1)
        out.write("\n")
    else:
        header = columns + ["row"]
        widths = [max(14, len(h) + 2) for h in columns] + [18]
        units = [table.units[c] for c in columns] + [""]
        def line(cells):
            out.write("".join(f"{c:>{w}}" for c, w in zip(cells, widths)).rstrip() + "\n")

        line(header)
        line(units)
        for i in range(n):
            mark = "" if table.kind[i] == "state" else str(table.kind[i])
            if mark == "failed":
                mark = status[i]
            line([f"{table[c][i]:.8g}" for c in columns] + [mark])


def main_series(argv, out=None):
    """Runs one series command, argv[0] being the command; returns the exit status."""
    out = out or sys.stdout
    command = argv[0]
    args = _parser(command).parse_args(argv[1:])
    try:
        table = _series(command, args)
    except (ValueError, TypeError) as e:
        _usage(str(e))
    every = [c for c in table.units]
    if args.columns == "all" or (args.columns is None and args.format != "text"):
        columns = every
    elif args.columns is None:
        columns = list(_TEXT_COLUMNS)
    else:
        columns = args.columns.split(",")
        unknown = [c for c in columns if c not in table.units]
        if unknown:
            _usage(f"unknown columns {', '.join(unknown)}; one of " + ", ".join(every))
    _write(table, columns, args.format, out)
    return 0
