#!/usr/bin/env python3
"""Compares two outputs of api_sweep whose saturation functions are allowed to differ.

    sweep_compare.py before.txt after.txt [--tolerance 1e-12]

Lines are matched one for one (the sweep draws the same random numbers whatever the results, as
long as the statuses agree). For every kind of line it reports how many differ, and:
  - satT / satP lines (the saturation functions): that the status is the same and the largest
    relative difference of each field;
  - solve lines: whether the given values differ (a mixture made of the saturated states moves
    with them) or only the results do (a solve that takes its saturated states from the public
    functions), the status and message changes, and the largest relative difference;
  - every other line (at, critical, special) must be identical.
A number counts as moved by |a - b| / max(|a|, |b|); a saturated state's energies and entropies
against R T and R where they are smaller (R = 415.15 J/(kg K), heavy water's gas constant: both
equations put zeros of u and s near the triple point, where a relative difference would measure
nothing). A solve whose given values moved may end on another path: its status must stay, its
message (which prints the given values) may change. Exit status 1 if a status, the message of a
solve with unchanged given values or an identical-only line changed, or a saturation field moved
by more than the tolerance.
"""
import math
import sys


def number(word):
    try:
        return float.fromhex(word) if word.startswith(("0x", "-0x")) else float(word)
    except ValueError:
        return None


def relative(a, b, floor=0.0):
    if a == b or (math.isnan(a) and math.isnan(b)):
        return 0.0
    if math.isnan(a) or math.isnan(b) or math.isinf(a) or math.isinf(b):
        return math.inf
    return abs(a - b) / max(abs(a), abs(b), floor)


GAS_CONSTANT = 415.15  # J/(kg K)


def saturation_floor(field, t):
    """The scale below which a saturated energy or entropy is compared absolutely."""
    if field[0] in "hu":
        return GAS_CONSTANT * (t + 273.15)
    if field[0] == "s" and field != "s":
        return GAS_CONSTANT
    return 0.0


SATURATION_FIELDS = ["t", "p", "v_liquid", "v_vapour", "h_liquid", "h_vapour", "s_liquid",
                     "s_vapour", "u_liquid", "u_vapour", "dpdt"]


def split_solve(words):
    """(given values, status/message words, result numbers) of a solve line."""
    st = next(i for i, w in enumerate(words) if w.startswith("st"))
    close = next(i for i in range(st, len(words)) if words[i].endswith("]"))
    return words[:st], words[st:close + 1], words[close + 1:]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    tolerance = float(argv[argv.index("--tolerance") + 1]) if "--tolerance" in argv else 1e-12
    with open(argv[1]) as f:
        before = f.read().splitlines()
    with open(argv[2]) as f:
        after = f.read().splitlines()
    if len(before) != len(after):
        print(f"line counts differ: {len(before)} and {len(after)}")
        return 1
    bad = False
    sat_worst = {}  # (kind, equation, field) -> (relative, line number)
    sat_lines = {}
    solve = {"given moved": 0, "results only": 0, "status or message": 0,
             "message of moved given": 0}
    exceed = {"given moved": 0, "results only": 0}
    solve_worst = {"given moved": (0.0, 0), "results only": (0.0, 0)}
    others = 0
    for n, (a, b) in enumerate(zip(before, after), 1):
        if a == b:
            continue
        wa, wb = a.split(), b.split()
        kind = wa[0]
        if kind in ("satT", "satP") and len(wa) == len(wb):
            key = (kind, wa[1])
            sat_lines[key] = sat_lines.get(key, 0) + 1
            if wa[:3] != wb[:3] or wa[3] != wb[3]:
                print(f"line {n}: saturation input or status changed:\n  {a}\n  {b}")
                bad = True
                continue
            t = number(wa[4])
            for field, x, y in zip(SATURATION_FIELDS, wa[4:], wb[4:]):
                r = relative(number(x), number(y), saturation_floor(field, t))
                k = (kind, wa[1], field)
                if r > sat_worst.get(k, (0.0, 0))[0]:
                    sat_worst[k] = (r, n)
                if r > tolerance:
                    bad = True
        elif kind == "solve":
            ga, sa, ra = split_solve(wa)
            gb, sb, rb = split_solve(wb)
            which = "given moved" if ga != gb else "results only"
            # status and multiple states always; the message only for the same given values
            if sa[0] != sb[0] or sa[2] != sb[2] or (which == "results only" and sa[3:] != sb[3:]):
                solve["status or message"] += 1
                print(f"line {n}: solve status or message changed:\n  {a}\n  {b}")
                bad = True
            elif sa[3:] != sb[3:]:
                solve["message of moved given"] += 1
            solve[which] += 1
            worst = max((relative(number(x), number(y)) for x, y in zip(ra, rb)
                         if number(x) is not None and number(y) is not None), default=0.0)
            if worst > solve_worst[which][0]:
                solve_worst[which] = (worst, n)
            if worst > tolerance:
                exceed[which] += 1
        else:
            others += 1
            print(f"line {n}: {kind} line changed:\n  {a}\n  {b}")
            bad = True
    for key in sorted(sat_lines):
        print(f"{key[0]} {key[1]}: {sat_lines[key]} lines differ")
        for field in SATURATION_FIELDS:
            r, n = sat_worst.get((key[0], key[1], field), (0.0, 0))
            flag = "  > tolerance" if r > tolerance else ""
            print(f"    {field:9s} {r:.3g}" + (f" (line {n}){flag}" if n else ""))
    for which in ("given moved", "results only"):
        r, n = solve_worst[which]
        print(f"solve lines, {which}: {solve[which]} ({exceed[which]} by more than the tolerance),"
              f" largest relative difference {r:.3g}" + (f" (line {n})" if n else ""))
    print(f"solve lines with another status (or message, given values unchanged): "
          f"{solve['status or message']}")
    print(f"solve lines whose given values moved and whose message changed with them: "
          f"{solve['message of moved given']}")
    print(f"other lines changed: {others}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
