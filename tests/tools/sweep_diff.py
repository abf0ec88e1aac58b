#!/usr/bin/env python3
"""Compares two outputs of api_sweep line by line, on the columns before " |" (the fields added
after the sweep's first form are written after it, so an older sweep compares with a newer one).

    sweep_diff.py before.txt after.txt [--two-phase-derivatives]

Without the option every compared column must be identical. With it, a solve line whose result
is two-phase (st1) may differ in the state's derivative fields (dv_dh_at_p to
isentropic_expansion) and nowhere else: what filling the mixture's derivatives changes. Exit
status 0 when the outputs agree so, 1 with the first offending line otherwise."""
import sys

# In a solve line the 25 state fields follow the message, the token that ends with "]"; the
# derivatives are the 9th to the 25th of them.
FIRST_DERIVATIVE, STATE_FIELDS = 8, 25


def main(argv):
    allow = "--two-phase-derivatives" in argv
    names = [a for a in argv if not a.startswith("--")]
    if len(names) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(names[0]) as f:
        before = [line.split(" |")[0] for line in f.read().split("\n")]
    with open(names[1]) as f:
        after = [line.split(" |")[0] for line in f.read().split("\n")]
    if len(before) != len(after):
        print(f"{len(before)} lines against {len(after)}")
        return 1
    differing = 0
    for i, (b, a) in enumerate(zip(before, after)):
        if b == a:
            continue
        differing += 1
        bt, at = b.split(" "), a.split(" ")
        ok = allow and b.startswith("solve") and len(bt) == len(at)
        if ok:
            end = next(k for k, t in enumerate(bt) if t.endswith("]"))
            ok = "st1" in bt[:end + 1]
            first = end + 1 + FIRST_DERIVATIVE
            last = end + 1 + STATE_FIELDS
            ok = ok and all(x == y or first <= k < last for k, (x, y) in enumerate(zip(bt, at)))
        if not ok:
            print(f"line {i + 1} differs:\n{b}\n{a}")
            return 1
    what = " (two-phase results' derivative fields only)" if allow and differing else ""
    print(f"{len(before)} lines, {differing} differ{what}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
