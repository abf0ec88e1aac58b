#!/usr/bin/env python3
"""Deviation of this project's equation of state from the current international reference
equation for heavy water, on the shared pressure-temperature grid.

Reads pt_grid.csv (our stable density, cp and speed of sound beside the reference equation's) and
prints, per region, the largest and the typical (median) absolute deviation in percent of the
reference value, 100 (ours - reference) / reference, with the state of the largest.

Run: python3 tests/tools/accuracy.py [path/to/pt_grid.csv]   (standard library only)
Default path: tests/data/reference/pt_grid.csv, the copy in the tree.
"""
import csv
import os
import statistics
import sys

PROPERTIES = [("density", "rho_stable", "rho_2017"),
              ("cp", "cp_stable", "cp_2017"),
              ("speed of sound", "w_stable", "w_2017")]


def region(row):
    """Region of a grid point: the grid's phase label, with the near-critical states apart."""
    p, t = float(row["P_MPa"]), float(row["t_C"])
    if 15.0 <= p <= 30.0 and 340.0 <= t <= 410.0:
        return "near critical (15-30 MPa, 340-410 C)"
    return {"liquid": "liquid", "vapour": "vapour", "gas": "gas (above t_c, below p_c)",
            "supercritical": "supercritical (above t_c and p_c)"}[row["phase"]]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "data", "reference", "pt_grid.csv")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    with open(path, newline="") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))

    groups = {}
    for row in rows:
        groups.setdefault(region(row), []).append(row)
    order = ["liquid", "vapour", "gas (above t_c, below p_c)", "supercritical (above t_c and p_c)",
             "near critical (15-30 MPa, 340-410 C)"]

    print("| region | points | property | typical (median) | largest | at (MPa, C) |")
    print("|---|---:|---|---:|---:|---|")
    for name in order + [g for g in groups if g not in order]:
        members = groups.get(name)
        if not members:
            continue
        for label, ours, ref in PROPERTIES:
            devs = [(100.0 * (float(r[ours]) - float(r[ref])) / float(r[ref]), r) for r in members]
            typical = statistics.median(abs(d) for d, _ in devs)
            worst, at = max(devs, key=lambda x: abs(x[0]))
            print("| %s | %d | %s | %.3f %% | %+.3f %% | %s, %s |"
                  % (name, len(members), label, typical, worst, at["P_MPa"], at["t_C"]))
    every = [abs(100.0 * (float(r[o]) - float(r[f])) / float(r[f])) for r in rows
             for _, o, f in PROPERTIES[:1]]
    print()
    print("All %d points, density: median %.3f %%, largest %.3f %%."
          % (len(rows), statistics.median(every), max(every)))


if __name__ == "__main__":
    main()
