"""Timings of the Python package: the overhead of a scalar call over the C++ solve it makes, and
the throughput of pressure-temperature solves over 1,000,000 states on one core and on all.

    build/hwprops-python python/bench/bench_python.py [--states N]

Each figure is the best of several repetitions (the least disturbed run). The C++ figure is the
same solve looped inside the module, so the difference is what crossing into Python costs.
"""
import argparse
import os
import time
import timeit

import numpy as np

import hwprops
from hwprops import _core


def best(stmt, number, repeat=7, **names):
    return min(timeit.repeat(stmt, globals={"hwprops": hwprops, **names}, number=number,
                             repeat=repeat)) / number


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--states", type=int, default=1_000_000)
    parser.add_argument("--calls", type=int, default=200_000)
    args = parser.parse_args()

    print("scalar calls (microseconds per call; overhead = call - C++ solve)")
    for label, pair, x1, x2, stmt in (
            ("solve('PT', 1e5, 25.0)", 4, 1e5, 25.0, "hwprops.solve('PT', 1e5, 25.0)"),
            ("state(P=1e5, T=25.0)", 4, 1e5, 25.0, "hwprops.state(P=1e5, T=25.0)"),
            ("state(P=1e7, T=300.0).enthalpy", 4, 1e7, 300.0,
             "hwprops.state(P=1e7, T=300.0).enthalpy"),
            ("state(P=1e5, h=1e6) two-phase", 3, 1e6, 1e5, "hwprops.state(P=1e5, h=1e6)")):
        cpp = min(_core._time_solve(pair, x1, x2, args.calls) for _ in range(7))
        py = best(stmt, args.calls)
        print(f"  {label:34s} python {py * 1e6:7.3f}  C++ {cpp * 1e6:7.3f}  "
              f"overhead {(py - cpp) * 1e6:6.3f}")

    n = args.states
    rng = np.random.default_rng(1)
    # Liquid, vapour and supercritical states over the library's range.
    p = 10 ** rng.uniform(3.0, 8.0, n)
    t = rng.uniform(5.0, 800.0, n)
    cores = len(os.sched_getaffinity(0))
    print(f"arrays: {n} pressure-temperature solves")
    timings = {}
    for threads in (1, cores):
        runs = []
        for _ in range(3):
            start = time.perf_counter()
            r = hwprops.solve("PT", p, t, threads=threads)
            runs.append(time.perf_counter() - start)
        timings[threads] = min(runs)
        ok = np.count_nonzero(r.status == hwprops.Status.ok)
        print(f"  {threads:2d} thread(s): {timings[threads]:.3f} s, "
              f"{n / timings[threads] / 1e6:.2f} million states/s ({ok} ok)")
    print(f"  speed-up on {cores} cores: {timings[1] / timings[cores]:.1f}x")


if __name__ == "__main__":
    main()
