"""The command line of the hwprops package.

    python3 -m hwprops state P=1e5 T=25            one state as text (--json, --csv)
    python3 -m hwprops state P=1e5 h=1.5e6 --phase automatic
    python3 -m hwprops table --pair PT --P 1e5:1e7:20 --T 25:350:14 --csv
    python3 -m hwprops saturation T=100            the saturated liquid and vapour

Units: P in Pa, T in deg C, h and u in J/kg, s in J/(kg K), v in m3/kg. A range is
start:stop:count (count values, ends included; start:stop:count:log for logarithmic spacing) or a
comma-separated list. Exit status 0, or 1 when a state was not found (its status and reason on
standard error) and 2 for a usage error.
"""

import argparse
import csv
import json
import math
import os
import sys

import numpy as np

import hwprops

_TEXT_COLUMNS = ("temperature", "pressure", "volume", "density", "enthalpy", "entropy", "cp",
                 "speed_of_sound")
_EXTRA = ("status", "quality", "phase")


def _usage(message):
    sys.stderr.write(f"hwprops: {message}\n")
    raise SystemExit(2)


def _value(text):
    try:
        return float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}") from None


def _given(items):
    """NAME=VALUE words to a dict of floats; the names are state()'s keywords."""
    given = {}
    for item in items:
        name, sep, text = item.partition("=")
        if not sep or name not in ("P", "T", "h", "s", "u", "v", "x"):
            _usage(f"{item!r}: give NAME=VALUE with NAME one of P, T, h, s, u, v, x")
        try:
            given[name] = float(text)
        except ValueError:
            _usage(f"{item!r}: not a number")
    return given


def _range(text):
    """start:stop:count[:log] or a comma-separated list of values."""
    if ":" in text:
        parts = text.split(":")
        if len(parts) not in (3, 4) or (len(parts) == 4 and parts[3] != "log"):
            raise argparse.ArgumentTypeError(f"{text!r}: start:stop:count or start:stop:count:log")
        start, stop = _value(parts[0]), _value(parts[1])
        try:
            count = int(parts[2])
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r}: count must be an integer") from None
        if count < 1:
            raise argparse.ArgumentTypeError(f"{text!r}: count must be at least 1")
        if len(parts) == 4:
            if start <= 0 or stop <= 0:
                raise argparse.ArgumentTypeError(f"{text!r}: a log range needs positive ends")
            return np.geomspace(start, stop, count)
        return np.linspace(start, stop, count)
    return np.array([_value(x) for x in text.split(",")])


def _format(x):
    if isinstance(x, (bool, np.bool_)):
        return "1" if x else "0"
    if isinstance(x, (float, np.floating)):
        return repr(float(x)) if math.isfinite(x) else ("nan" if math.isnan(x) else str(float(x)))
    return str(x)


def _json_value(x):
    if isinstance(x, (bool, np.bool_)):
        return bool(x)
    if isinstance(x, (float, np.floating)):
        return float(x) if math.isfinite(x) else None  # JSON has no NaN
    if isinstance(x, hwprops.Status) or isinstance(x, hwprops.SaturationStatus):
        return x.name
    if isinstance(x, (int, np.integer)):
        return int(x)
    return x


def _unit(name):
    return hwprops.UNITS.get(name) or hwprops.SATURATION_UNITS.get(name, "")


def _print_record(record, form, out):
    if form == "json":
        json.dump({k: _json_value(v) for k, v in record.items()}, out, indent=2)
        out.write("\n")
    elif form == "csv":
        w = csv.writer(out, lineterminator="\n")
        w.writerow(record.keys())
        w.writerow([_value_for_csv(v) for v in record.values()])
    else:
        width = max(len(k) for k in record)
        for k, v in record.items():
            unit = _unit(k)
            shown = v.name if isinstance(v, (hwprops.Status, hwprops.SaturationStatus)) else v
            text = f"{shown:.10g}" if isinstance(shown, float) else str(shown)
            out.write(f"{k:<{width}}  {text}{'  ' + unit if unit else ''}\n")


def _value_for_csv(v):
    if isinstance(v, (hwprops.Status, hwprops.SaturationStatus)):
        return v.name
    return _format(v)


def _state(args, out):
    given = _given(args.given)
    try:
        r = hwprops.state(phase=args.phase, **given)
    except TypeError as e:
        _usage(str(e))
    except hwprops.Error as e:
        sys.stderr.write(f"hwprops: {e.status.name}: {e.message}\n")
        return 1
    record = r.as_dict()
    record["status"] = hwprops.Status(record["status"])
    _print_record(record, args.format, out)
    return 0


def _saturation(args, out):
    given = _given(args.given)
    if set(given) not in ({"T"}, {"P"}):
        _usage("saturation takes T=VALUE (deg C) or P=VALUE (Pa)")
    try:
        s = hwprops.saturation(**given)
    except hwprops.Error as e:
        sys.stderr.write(f"hwprops: {e.status.name}: {e.message}\n")
        return 1
    _print_record(s.as_dict(), args.format, out)
    return 0


class _Progress:
    """A bar on standard error, only when it is a terminal: pipes and files stay clean."""

    def __init__(self, total, stream=None):
        self.stream = stream or sys.stderr
        self.total = total
        self.shown = self.stream.isatty() and total > 0

    def update(self, done):
        if self.shown:
            filled = int(40 * done / self.total)
            self.stream.write(f"\r[{'#' * filled}{'.' * (40 - filled)}] {done}/{self.total}")
            self.stream.flush()

    def close(self):
        if self.shown:
            self.stream.write("\n")
            self.stream.flush()


# Tables are solved in slices so that the bar moves; each slice runs on every core.
_SLICE = 1 << 16


def _table(args, out):
    letters = args.pair
    code, swap = hwprops._pair(letters)
    name1, name2 = letters[0], letters[1]
    ranges = {"P": args.P, "T": args.T, "h": args.h, "s": args.s, "u": args.u, "v": args.v,
              "x": args.x}
    # The letters of the pair, whatever their case, name the two ranges.
    lookup = {k.upper(): k for k in ranges}
    k1, k2 = lookup.get(name1.upper()), lookup.get(name2.upper())
    if ranges.get(k1) is None or ranges.get(k2) is None:
        _usage(f"table --pair {letters} needs --{k1} and --{k2} ranges")
    x1, x2 = np.meshgrid(ranges[k1], ranges[k2], indexing="ij")
    x1, x2 = x1.ravel(), x2.ravel()
    n = x1.size
    columns = args.columns.split(",") if args.columns else (
        list(hwprops.PROPERTIES) if args.format != "text" else list(_TEXT_COLUMNS))
    unknown = [c for c in columns if c not in hwprops.UNITS and c not in ("quality", "evaluations")]
    if unknown:
        _usage(f"unknown columns {', '.join(unknown)}; one of "
                         + ", ".join(hwprops.PROPERTIES) + ", quality, evaluations")
    progress = _Progress(n)
    parts = []
    for lo in range(0, n, _SLICE):
        parts.append(hwprops.solve(letters, x1[lo:lo + _SLICE], x2[lo:lo + _SLICE],
                                   phase=args.phase, threads=args.threads))
        progress.update(min(n, lo + _SLICE))
    progress.close()
    result = {k: np.concatenate([p[k] for p in parts]) if parts else np.empty(0)
              for k in list(hwprops.PROPERTIES) + ["status", "quality", "evaluations"]}
    header = [k1, k2, "status"] + columns
    rows = zip(x1, x2, (hwprops.Status(s).name for s in result["status"]),
               *(result[c] for c in columns))
    if args.format == "csv":
        w = csv.writer(out, lineterminator="\n")
        w.writerow(header)
        for row in rows:
            w.writerow([row[0], row[1], row[2]] + [_format(x) for x in row[3:]])
    elif args.format == "json":
        json.dump([{h: _json_value(x) for h, x in zip(header, row)} for row in rows], out,
                  indent=1)
        out.write("\n")
    else:
        units = [_unit_of_given(k1), _unit_of_given(k2), ""] + [_unit(c) for c in columns]
        widths = [max(14, len(h) + 2) for h in header]
        out.write("".join(f"{h:>{w}}" for h, w in zip(header, widths)) + "\n")
        out.write("".join(f"{u:>{w}}" for u, w in zip(units, widths)) + "\n")
        for row in rows:
            cells = [f"{row[0]:.6g}", f"{row[1]:.6g}", row[2]] + [f"{x:.8g}" for x in row[3:]]
            out.write("".join(f"{c:>{w}}" for c, w in zip(cells, widths)) + "\n")
    return 0


def _unit_of_given(letter):
    return {"P": "Pa", "T": "deg C", "h": "J/kg", "s": "J/(kg K)", "u": "J/kg",
            "v": "m3/kg"}[letter]


def _parser():
    p = argparse.ArgumentParser(prog="python3 -m hwprops",
                                description="Heavy-water properties from the hwprops library.",
                                epilog="Units: P Pa, T deg C, h and u J/kg, s J/(kg K), v m3/kg.")
    sub = p.add_subparsers(dest="command", required=True)

    def formats(q):
        g = q.add_mutually_exclusive_group()
        g.add_argument("--json", dest="format", action="store_const", const="json",
                       help="JSON (NaN as null)")
        g.add_argument("--csv", dest="format", action="store_const", const="csv",
                       help="comma-separated values with a header line")
        q.set_defaults(format="text")

    def phases(q):
        q.add_argument("--phase", default="automatic", choices=("automatic", "liquid", "vapour"),
                       help="automatic: the stable state; liquid/vapour: that branch, "
                            "metastable states accepted")

    s = sub.add_parser("state", help="one state from two given values, e.g. P=1e5 T=25")
    s.add_argument("given", nargs=2, metavar="NAME=VALUE",
                   help="two of P (Pa), T (deg C), h (J/kg), s (J/(kg K)), u (J/kg), v (m3/kg)")
    formats(s)
    phases(s)

    t = sub.add_parser("table", help="a grid of states over two ranges")
    t.add_argument("--pair", required=True,
                   help="the given values by their letters: PT, Ph, Ps, Pu, Pv, hv, uv, Th, Ts, Tu, "
                        "vs, hs, Px, Tx (x: quality)")
    for letter, unit in (("P", "Pa"), ("T", "deg C"), ("h", "J/kg"), ("s", "J/(kg K)"),
                         ("u", "J/kg"), ("v", "m3/kg"), ("x", "vapour quality")):
        t.add_argument(f"--{letter}", type=_range, metavar="RANGE",
                       help=f"{unit}: start:stop:count[:log] or a,b,c")
    t.add_argument("--columns", help="comma-separated properties to print (default: the main "
                                     "ones as text, all of them in CSV and JSON)")
    t.add_argument("--threads", type=int, default=None, help="worker threads (default: all)")
    formats(t)
    phases(t)

    sat = sub.add_parser("saturation", help="saturated liquid and vapour at T=... or P=...")
    sat.add_argument("given", nargs=1, metavar="NAME=VALUE", help="T (deg C) or P (Pa)")
    formats(sat)
    return p


def main(argv=None, out=None):
    argv = sys.argv[1:] if argv is None else list(argv)
    if argv[:1] == ["serve"]:  # the calculator in the browser has options of its own
        from hwprops import serve
        return serve.main(argv[1:])
    args = _parser().parse_args(argv)
    out = out or sys.stdout
    try:
        if args.command == "state":
            return _state(args, out)
        if args.command == "saturation":
            return _saturation(args, out)
        return _table(args, out)
    except hwprops.Error as e:  # an unknown pair or phase
        sys.stderr.write(f"hwprops: {e}\n")
        return 2


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BrokenPipeError:
        # The reader stopped early (| head): no traceback; later flushes go nowhere.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        sys.exit(1)
