"""Cross-check of the property library against the independent model, bit for bit.

Usage: python3 crosscheck.py PATH-TO-dump_states [--verbose] [--only=FE,DR,...]

Builds a list of requests (free energy and relations on a (t, v) grid, the
singular reciprocal temperatures, zero divisors, the state substitutions of
both programs, the saturation line, both region correlations, the starting
estimates, and a long sequence of solves that share one solver state record:
the reference solves, the shared pressure-temperature grid, and seeded random
solves that reach convergence, the iteration limit and the domain exits),
feeds them to dump_states, evaluates the same requests with the model and
compares every double by its bits (any nan equals any nan; +0 and -0 are
counted apart, as they print alike).  The free energy is asked for twice at
every state: FE as ZEPFE1 evaluates it (the fast arrangement the solves use)
and FW in the arrangement as written; both must equal the model's bit for
bit, so the tolerance on the fast arrangement, and on every solve built on it,
is zero.  Exits 1 on any disagreement and lists
them grouped by request kind, with the first few in full.
"""

import csv
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import hwformat as fmt  # noqa: E402
import hwmodel as m  # noqa: E402

# The no-convergence report of the Newton driver, as the console shows it.
REPORT = ('(/, 10X, "NO CONVERGENCE AFTER ", I5, " ITERATIONS", /, 10X, "VI1 =", F14.4, /, 10X, '
          '"VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", F14.6, '
          '/, 10X, "VNEW=", F14.6, /)')

SHARED_GRID = os.path.join(HERE, "..", "..", "..", "shared", "data", "pt_grid.csv")

DERIVATIVE_KEYS = ("DVDHCP", "DVDPCH", "DPDTCV", "DPDVCT", "DPDVCS", "DSDTCV", "DSDPCT",
                   "DSDPCV", "DSDVCP", "DHDTCP", "DHDVCT", "DHDPCV", "DTDPCH", "ACVEL", "CP",
                   "CV", "ISENEX")
STATE_KEYS = ("T", "P", "V", "A", "S", "U", "H")
SOLVST_DOUBLES = ("F1", "F2", "DF1DT", "DF1DV", "DF2DV", "DF2DT", "TOL1", "TOL2", "TNEW", "VNEW",
                  "TOLD", "VOLD", "PGIVEN")


def r(x):
    """A double as text that reads back to the same bits."""
    return repr(float(x))


def exact_tau_temperature(tau0):
    t0 = 1000.0 / tau0 - m.TZERO
    for k in range(400):
        for sign in (1, -1):
            t = t0 + sign * k * math.ulp(t0)
            if 1000.0 / (t + m.TZERO) == tau0:
                return t
    return None


def logspace(lo, hi, n):
    return [10 ** (math.log10(lo) + (math.log10(hi) - math.log10(lo)) * k / (n - 1)) for k in range(n)]


# ---------------------------------------------------------------------------
# Requests
# ---------------------------------------------------------------------------


def grid_requests():
    reqs = []
    # With the round temperatures users ask for: at some of them (300 C) a temperature power
    # that std::pow rounds away from the nearest double is kept for the following volumes.
    temps = [-60.0, -20.0, -1.45, 0.0, 0.01, 3.8, 3.82, 11.2, 25.0, 50.0, 100.0, 150.0, 200.0,
             250.0, 300.0, 330.0, 350.0, 360.0, 370.0, 370.74, 371.0, 374.0, 380.0, 400.0, 450.0,
             500.0, 600.0, 700.0, 800.0, 1000.0]
    vols = logspace(5e-4, 300.0, 36) + [0.0009, 0.00125, 0.0018, 0.02, 1.5, 1.0 / 700.0, 1.0 / 1100.0]
    for t in temps:
        for v in vols:
            reqs += [("FE", t, v), ("FW", t, v)]
            reqs.append(("DR", t, v))
    for tau0 in (1.553, 2.53):
        t = exact_tau_temperature(tau0)
        for v in (0.0009, 0.001, 1.0 / 700.0, 1.0 / 1100.0, 0.004, 0.3, 20.0):
            reqs += [("FE", t, v), ("FW", t, v)]
            reqs.append(("DR", t, v))
    for t, v in ((-273.15, 0.001), (-300.0, 0.001), (25.0, 0.0), (25.0, -1.0), (math.nan, 1.0),
                 (25.0, math.inf), (-273.1499999999999, 0.01), (1e6, 1e-6), (25.0, 1e-300)):
        reqs += [("FE", t, v), ("FW", t, v)]
        reqs.append(("DR", t, v))
    return reqs


def zero_divisor_requests():
    reqs = []
    for t, v in ((4.0, 0.0009), (300.0, 0.0018), (100.0, 1.5), (500.0, 0.02)):
        base = m.free_energy(t, v)
        variants = [list(base)]
        for zeroed in ((4,), (5,), (3,), (2,), (4, 5), (3, 4), (3, 5), (2, 4), (3, 4, 5)):
            z = list(base)
            for k in zeroed:
                z[k] = 0.0
            variants.append(z)
        z = list(base)
        z[4] = -0.0
        variants.append(z)
        z = list(base)
        z[5] = -0.0
        variants.append(z)
        # D = 0 with nonzero entries: Z12*Z12 == Z11*Z22 exactly.
        variants.append([base[0], base[1], base[2], 1.0, 2.0, 4.0])
        variants.append([math.nan] * 6)
        variants.append([base[0], base[1], base[2], math.inf, base[4], base[5]])
        for z in variants:
            reqs.append(("DZ", t, v) + tuple(z))
    return reqs


def substitution_requests():
    reqs = []
    for t, v in ((300.0, 0.05), (250.0, 0.0011), (25.0, 0.0009)):
        for K in range(-1, 10):
            reqs.append(("ST", K, 4196985.38917, 2534511.85186, t, v))
            reqs.append(("ST", K, -12.5, 0.0, t, v))
    return reqs


def correlation_requests():
    reqs = []
    sat_t = [-60.0 + 2.5 * k for k in range(190)] + [-1.45, 0.0, 0.01, 25.0, 370.74, 404.6, 404.7,
                                                    500.0, -273.15, -300.0]
    reqs += [("SA", t) for t in sat_t]
    pressures = logspace(1.0, 1e8, 33) + [21660000.0, 22120000.0, 20000000.0, 2e7 + 1.0]
    temps = [-20.0, 0.0, 10.0, 20.0, 100.0, 200.0, 300.0, 346.7, 350.0, 360.0, 370.0, 370.74, 371.0,
             374.15, 380.0, 400.0, 431.0, 440.0, 500.0, 600.0, 900.0]
    for p in pressures:
        for t in temps:
            reqs.append(("VV", p, t))
            reqs.append(("VL", p, t, m.TCW_TABLES))
            reqs.append(("VL", p, t, m.TCW_CALC))
    est_p = logspace(100.0, 1e8, 15) + [611.0, 1e5, 1e6, 15e6, 19.04e6, 20e6, 21e6, 21.47e6,
                                        25e6, 0.0, -1.0, 0.5, math.nan, math.inf]
    est_t = [-5.0, 0.005, 20.0, 100.0, 300.0, 346.0, 346.9, 360.0, 370.0, 370.74, 370.75, 371.0,
             371.5, 372.0, 400.0, 450.0, 600.0]
    for p in est_p:
        for t in est_t:
            for L in (0, 100, 200, 7):
                for tcw in (m.TCW_TABLES, m.TCW_CALC):
                    reqs.append(("ES", p, t, L, tcw))
    # The edges of the near-critical band.
    for Tr in (m.EST_TR1, m.EST_TR2, 1.0):
        t = Tr * 643.89 - m.TZERO
        for p in (0.5, 1.0, 1e5, 2e7, 2.5e7):
            reqs.append(("ES", p, t, 0, m.TCW_TABLES))
    return reqs


def given_values(t, v):
    z = m.free_energy(t, v)
    st = m.relations(t, v, z)
    return {1: (st["P"], st["U"]), 2: (st["P"], st["S"]), 3: (st["H"], st["P"]), 4: (st["P"], t),
            5: (st["P"], v), 6: (st["H"], v), 7: (st["U"], v)}


def solve_requests():
    reqs = []
    for t, v, est in ((300.0, 0.05, (290.0, 0.045)), (250.0, 0.0011, (240.0, 0.00105))):
        z = m.free_energy(t, v)
        st = m.relations(t, v, z)
        P, U, S, H = (float("%.12g" % st[k]) for k in ("P", "U", "S", "H"))
        pairs = {1: (P, U), 2: (P, S), 3: (H, P), 4: (P, t), 5: (P, v), 6: (H, v), 7: (U, v)}
        for K, (a, b) in pairs.items():
            reqs.append(("SO", K, a, b, est[0], est[1], 0, m.TCW_TABLES))
        for K in (0, 8, -5):
            reqs.append(("SO", K, U, v, est[0], est[1], 0, m.TCW_TABLES))
    if os.path.exists(SHARED_GRID):
        with open(SHARED_GRID) as f:
            rows = [row for row in csv.reader(line for line in f if not line.startswith("#"))]
        for row in rows[1:]:
            p = float(row[0]) * 1e6
            t = float(row[1])
            for L in (0, 100, 200):
                for tcw in (m.TCW_TABLES, m.TCW_CALC):
                    reqs.append(("SO", 4, p, t, 0.0, 0.0, L, tcw))
            v = 1.0 / float(row[3])
            for K, (a, b) in given_values(t, v).items():
                reqs.append(("SO", K, a, b, t - 5.0, v * 1.05, 0, m.TCW_TABLES))
                reqs.append(("SO", K, a, b, -1.0, 0.0, 0, m.TCW_TABLES))
    rng = random.Random(20240501)
    for _ in range(1500):
        K = rng.choice((1, 2, 3, 4, 5, 6, 7))
        t = rng.uniform(0.0, 700.0)
        v = 10 ** rng.uniform(-3.1, 1.5)
        a, b = given_values(t, v)[K]
        e1 = rng.choice((t + 50.0, t - 50.0, 0.0, -1.0, 20.0))
        e2 = rng.choice((v * 3.0, v / 3.0, 0.0, 0.001, 1.0))
        L = rng.choice((0, 100, 200))
        reqs.append(("SO", K, a, b, e1, e2, L, rng.choice((m.TCW_TABLES, m.TCW_CALC))))
    # Given values of zero, a start outside the domain, a negative given volume.
    reqs += [
        ("SO", 4, 611.0, 0.0, 0.0, 0.0, 0, m.TCW_TABLES),
        ("SO", 2, 1e5, 0.0, 100.0, 1.0, 0, m.TCW_TABLES),
        ("SO", 7, 0.0, 0.05, 25.0, 0.05, 0, m.TCW_TABLES),
        ("SO", 7, 1e6, 0.01, -300.0, 0.04, 0, m.TCW_TABLES),
        ("SO", 6, 1e6, -0.5, 25.0, 0.04, 0, m.TCW_TABLES),
        ("SO", 1, 0.0, 2e6, 100.0, 0.0, 0, m.TCW_TABLES),
        ("SO", 1, 843384.5016917161, 2904371.2706377795, 20.0, 0.12336824099403522, 0, m.TCW_TABLES),
        ("SO", 5, 1e5, 5e-5, 25.0, 0.0, 0, m.TCW_TABLES),
    ]
    return reqs


def model_answer(req, solver, console):
    tag = req[0]
    if tag in ("FE", "FW"):
        return list(m.free_energy(req[1], req[2]))
    if tag in ("DR", "DZ"):
        t, v = req[1], req[2]
        z = m.free_energy(t, v) if tag == "DR" else tuple(req[3:9])
        rel = m.relations(t, v, z)
        return [rel[k] for k in STATE_KEYS] + [rel[k] for k in DERIVATIVE_KEYS]
    if tag == "ST":
        K, X1, X2, t, v = req[1:]
        z = m.free_energy(t, v)
        out = [m.tables_state(K, X1, X2, t, v, z)[k] for k in STATE_KEYS]
        if 1 <= K <= 7:
            out += [m.calculator_state(K, X1, X2, t, v, z)[k] for k in STATE_KEYS]
        return out
    if tag == "SA":
        return list(m.saturation_line(req[1]))
    if tag == "VV":
        return [m.vapour_volume(req[1], req[2])]
    if tag == "VL":
        return [m.liquid_volume(req[1], req[2], req[3])]
    if tag == "ES":
        return [m.starting_volume(req[1], req[2], req[3], req[4])]
    if tag == "SO":
        K, VI1, VI2, VO1, VO2, L, tcw = req[1:]
        # The plain iteration: the root check and its recovery start from the library's own
        # saturation, which the model does not reproduce bit for bit; they are pinned by the
        # programs' expected files and the root-check tests.
        vo1, vo2, z, Lout, report = solver._plain_solve(K, VI1, VI2, VO1, VO2, L, tcw)
        if report is not None:
            fmt.write(console, REPORT, [int(report[0])] + [float(x) for x in report[1:]])
        return ([vo1, vo2] + list(z) + [Lout] + [getattr(solver, k) for k in SOLVST_DOUBLES]
                + [solver.IPAIR])
    raise ValueError(tag)


def request_text(req):
    parts = [req[0]]
    for x in req[1:]:
        parts.append(str(x) if isinstance(x, int) else r(x))
    return " ".join(parts)


def labels(tag):
    if tag in ("FE", "FW"):
        return ("Z", "Z1", "Z2", "Z11", "Z12", "Z22")
    if tag in ("DR", "DZ"):
        return STATE_KEYS + DERIVATIVE_KEYS
    if tag == "ST":
        return tuple("tables." + k for k in STATE_KEYS) + tuple("calc." + k for k in STATE_KEYS)
    if tag == "SA":
        return ("psat", "dpsat")
    if tag in ("VV", "VL", "ES"):
        return ("v",)
    return (("VO1", "VO2", "Z", "Z1", "Z2", "Z11", "Z12", "Z22", "L") + SOLVST_DOUBLES
            + ("IPAIR",))


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


INTEGER_LABELS = ("L", "IPAIR")


def compare(a, b):
    """'same', 'zero-sign' or 'differ' for two numbers."""
    if isinstance(a, int) and isinstance(b, int):
        return "same" if a == b else "differ"
    if math.isnan(a) and math.isnan(b):
        return "same"
    if bits(a) == bits(b):
        return "same"
    if a == 0.0 and b == 0.0:
        return "zero-sign"
    return "differ"


def ulps(a, b):
    if not (math.isfinite(a) and math.isfinite(b)) or (a < 0) != (b < 0):
        return None
    return abs(bits(abs(a)) - bits(abs(b)))


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    dump = argv[1]
    verbose = "--verbose" in argv
    reqs = (grid_requests() + zero_divisor_requests() + substitution_requests()
            + correlation_requests() + solve_requests())
    for arg in argv[2:]:
        if arg.startswith("--only="):
            wanted = arg[len("--only="):].split(",")
            reqs = [q for q in reqs if q[0] in wanted]
    with tempfile.TemporaryDirectory() as tmp:
        out_path = os.path.join(tmp, "dump.txt")
        text = "\n".join(request_text(q) for q in reqs) + "\n"
        proc = subprocess.run([dump, out_path], input=text.encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=600)
        if proc.returncode != 0:
            sys.stderr.write(proc.stderr.decode(errors="replace"))
            print("dump_states failed with status %d" % proc.returncode)
            return 1
        with open(out_path) as f:
            lines = f.read().splitlines()
    if len(lines) != len(reqs):
        print("dump_states answered %d of %d requests" % (len(lines), len(reqs)))
        return 1
    solver = m.Solver()
    console = fmt.Unit()
    problems = {}
    zero_signs = {}
    examples = {}
    for req, line in zip(reqs, lines):
        words = line.split()
        tag = req[0]
        if words[0] != tag or "BAD-REQUEST" in words:
            print("unexpected answer %r to %s" % (line, request_text(req)))
            return 1
        names = labels(tag)
        lib = [int(w) if name in INTEGER_LABELS else float(w) for name, w in zip(names, words[2:])]
        mod = model_answer(req, solver, console)
        if len(words) - 2 != len(mod):
            print("length mismatch for %s: library %d, model %d"
                  % (request_text(req), len(words) - 2, len(mod)))
            return 1
        for name, a, b in zip(names, lib, mod):
            verdict = compare(a, b)
            key = "%s.%s" % (tag, name)
            if verdict == "zero-sign":
                zero_signs[key] = zero_signs.get(key, 0) + 1
            elif verdict == "differ":
                problems[key] = problems.get(key, 0) + 1
                shown = examples.setdefault(key, [])
                if len(shown) < (20 if verbose else 3):
                    shown.append((request_text(req), a, b))
    # dump_states ends without the stop routine: closing the console at exit
    # gives one line end when its line is open.
    fmt.close(console)
    expected = bytes(console.out)
    if proc.stdout != expected:
        k = next((i for i, (a, b) in enumerate(zip(proc.stdout, expected)) if a != b),
                 min(len(proc.stdout), len(expected)))
        problems["console.report-bytes"] = 1
        examples["console.report-bytes"] = [(
            "no-convergence reports, first difference at byte %d of %d/%d" % (k, len(proc.stdout), len(expected)),
            proc.stdout[max(0, k - 40):k + 40], expected[max(0, k - 40):k + 40])]
    print("cross-check: %d requests, %d values compared, %d report bytes"
          % (len(reqs), sum(len(labels(q[0])) for q in reqs), len(expected)))
    for key in sorted(zero_signs):
        print("  note: %s differs only in the sign of a zero in %d cases" % (key, zero_signs[key]))
    if not problems:
        print("cross-check: library and model agree bit for bit")
        return 0
    for key in sorted(problems):
        print("DISAGREEMENT %s in %d cases" % (key, problems[key]))
        for text, a, b in examples[key]:
            u = ulps(a, b) if isinstance(a, float) and isinstance(b, float) else None
            u = None if u is None else u
            print("    %s\n      library %r  model %r%s" % (text, a, b, "" if u is None else "  (%d ulp)" % u))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
