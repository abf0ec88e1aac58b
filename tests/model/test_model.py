"""Self-checks of the independent model against the published reference values.

Run with `python3 -m unittest test_model` in this directory.  Every reference
value of the free energy, the relations, the saturation line, the region
correlations, the starting estimates and the reference solves is checked to
the digits it is printed with; the record writer is checked against the field
examples and the edge cases of the writer, the line state and the program
end.  A fake free energy (patched into the model) pins the Newton driver's
exact behaviour: the strict tolerance test, the volume floor, the iteration
limit and the give-up paths.
"""

import doctest
import math
import unittest
from unittest import mock

import hwformat as fmt
import hwmodel as m


def assert_printed(test, value, printed, note=""):
    """value agrees with a reference printed in decimal to within 0.6 unit of its last digit."""
    text = printed.replace("−", "-")
    mantissa = text.lower().split("e")[0]
    exponent = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    unit = 10.0 ** (exponent - decimals)
    ref = float(text)
    test.assertLessEqual(abs(value - ref), 0.6 * unit,
                         "%s: model %.12g, reference %s" % (note, value, printed))


def exact_tau_temperature(tau0):
    """A Celsius temperature at which 1000/(t + 273.15) is exactly tau0."""
    t0 = 1000.0 / tau0 - m.TZERO
    for k in range(400):
        for sign in (1, -1):
            t = t0 + sign * k * math.ulp(t0)
            if 1000.0 / (t + m.TZERO) == tau0:
                return t
    raise AssertionError("no temperature gives tau = %r exactly" % tau0)


class FreeEnergyTest(unittest.TestCase):
    REFERENCE = [
        (25.0, 0.0009, ("-3314.864061", "-309.9487007", "-13050360.07", "-14.00571311",
                        "-465693.91", "2.462175239e12")),
        (100.0, 1.5, ("-207681.9178", "-6790.603307", "-101629.9416", "-3.854478812",
                      "-289.0927913", "66639.95737")),
        (300.0, 0.00125, ("-510675.399", "-3107.195049", "-14862694.41", "-5.147179868",
                          "-1061682.253", "2.84187706e11")),
        (500.0, 0.02, ("-1816514.473", "-6001.559664", "-14153407.25", "-2.431388989",
                       "-25567.82941", "619868022.4")),
    ]
    NAMES = ("Z", "Z1", "Z2", "Z11", "Z12", "Z22")

    def test_reference_values_in_argument_order(self):
        for t, v, refs in self.REFERENCE:
            z = m.free_energy(t, v)
            for name, value, ref in zip(self.NAMES, z, refs):
                with self.subTest(t=t, v=v, output=name):
                    assert_printed(self, value, ref, name)

    def test_density_equal_to_column_reference_density(self):
        v = 1.0 / 700.0
        z = m.free_energy(100.0, v)
        self.assertTrue(all(math.isfinite(x) for x in z))
        assert_printed(self, z[0], "-74361.2831", "Z")
        assert_printed(self, z[2], "-268658168.9", "Z2")
        below = m.free_energy(100.0, v - 1e-12)
        above = m.free_energy(100.0, v + 1e-12)
        # Z2 changes by Z22*1e-12 per step (about 1 Pa); all six stay within one step.
        for k, name in enumerate(self.NAMES):
            with self.subTest(output=name):
                step = abs(above[k] - below[k])
                self.assertLessEqual(abs(z[k] - 0.5 * (above[k] + below[k])),
                                     step + 1e-9 * abs(z[k]))

    def test_derivatives_match_central_differences(self):
        # A swapped output or a wrong derivative formula shows at once here.
        for t, v, _ in self.REFERENCE:
            ht = 1e-3
            hv = v * 1e-6
            zt_p, zt_m = m.free_energy(t + ht, v), m.free_energy(t - ht, v)
            zv_p, zv_m = m.free_energy(t, v + hv), m.free_energy(t, v - hv)
            z = m.free_energy(t, v)
            checks = [
                ("Z1", z[1], (zt_p[0] - zt_m[0]) / (2 * ht)),
                ("Z2", z[2], (zv_p[0] - zv_m[0]) / (2 * hv)),
                ("Z11", z[3], (zt_p[1] - zt_m[1]) / (2 * ht)),
                ("Z12 from Z1", z[4], (zv_p[1] - zv_m[1]) / (2 * hv)),
                ("Z12 from Z2", z[4], (zt_p[2] - zt_m[2]) / (2 * ht)),
                ("Z22", z[5], (zv_p[2] - zv_m[2]) / (2 * hv)),
            ]
            for name, analytic, numeric in checks:
                with self.subTest(t=t, v=v, derivative=name):
                    self.assertAlmostEqual(analytic / numeric, 1.0, delta=1e-5)

    def test_same_arguments_same_results(self):
        first = m.free_energy(300.0, 0.00125)
        m.free_energy(25.0, 0.0009)
        self.assertEqual(first, m.free_energy(300.0, 0.00125))

    def test_singular_reciprocal_temperatures_give_the_limits(self):
        # At tau exactly tau_c (first column) and exactly 2.53 (columns 2..7)
        # the written factors are inf*0 and 0/0; the values are the limits,
        # which agree with the mean of the neighbours 0.01 K away (close enough
        # for the curvature, far enough for the cancellation of the 1/dtau terms).
        for tau0 in (1.553, 2.53):
            t = exact_tau_temperature(tau0)
            for v in (0.001, 0.004, 0.3):
                z = m.free_energy(t, v)
                lo = m.free_energy(t - 1e-2, v)
                hi = m.free_energy(t + 1e-2, v)
                for k, name in enumerate(self.NAMES):
                    with self.subTest(tau=tau0, v=v, output=name):
                        self.assertTrue(math.isfinite(z[k]))
                        mean = 0.5 * (lo[k] + hi[k])
                        self.assertLessEqual(abs(z[k] - mean), 1e-6 * abs(mean) + 1e-9)

    def test_outside_the_domain_all_six_are_nan(self):
        cases = [(-273.15, 0.001), (-300.0, 0.001), (25.0, 0.0), (25.0, -1.0),
                 (math.nan, 0.001), (25.0, math.inf), (math.inf, 1.0)]
        for t, v in cases:
            with self.subTest(t=t, v=v):
                self.assertTrue(all(math.isnan(x) for x in m.free_energy(t, v)))


class RelationsTest(unittest.TestCase):
    def relations_at(self, t, v):
        return m.relations(t, v, m.free_energy(t, v))

    def test_reference_states(self):
        cases = [
            (25.0, 0.0009, {"P": "13050360.07", "S": "309.9487007", "U": "89096.34106",
                            "H": "100841.6651", "CP": "4202.064709", "CV": "4175.803364",
                            "DPDVCS": "-2.477659693e12", "DTDPCH": "-2.007603879e-7",
                            "ACVEL": "1416.652516", "ISENEX": "170.8683678"}),
            (100.0, 1.5, {"P": "101629.9416", "U": "2326231.706", "H": "2478676.619",
                          "CP": "1906.274423", "CV": "1438.298769", "DTDPCH": "6.23064388e-5",
                          "ACVEL": "445.7863543", "ISENEX": "1.303588756"}),
            (300.0, 0.0018, {"P": "-4594929.022", "CP": "2524.678347"}),
        ]
        for t, v, refs in cases:
            r = self.relations_at(t, v)
            for key, ref in refs.items():
                with self.subTest(t=t, v=v, quantity=key):
                    assert_printed(self, r[key], ref, key)

    def test_unstable_state_reports_zero_acoustic_velocity(self):
        r = self.relations_at(300.0, 0.0018)
        self.assertEqual(r["ACVEL"], 0.0)
        self.assertGreater(r["DPDVCT"], 0.0)
        self.assertTrue(all(math.isfinite(r[k]) for k in r))

    def test_cp_is_dhdtcp_and_state_properties_follow_from_z(self):
        for t, v in ((25.0, 0.0009), (100.0, 1.5), (500.0, 0.02)):
            z = m.free_energy(t, v)
            r = m.relations(t, v, z)
            with self.subTest(t=t, v=v):
                self.assertEqual(r["CP"], r["DHDTCP"])
                self.assertEqual((r["T"], r["V"], r["A"], r["P"], r["S"]),
                                 (t, v, z[0], -z[2], -z[1]))

    def test_zero_divisors_where_the_quantity_is_finite(self):
        # The finite arrangements agree with the written ones a hair (1e-12 of
        # its size) away from a zero divisor; the truly infinite quantities stay IEEE.
        t, v = 4.0, 0.0009
        base = m.free_energy(t, v)
        cases = [
            ("Z12 = 0", 4, ("DPDVCS", "ISENEX", "ACVEL"), ("DSDPCV", "DHDPCV")),
            ("Z22 = 0", 5, ("DSDVCP", "DTDPCH"), ("DSDPCT", "CP")),
        ]
        for label, index, finite_keys, infinite_keys in cases:
            zero = list(base)
            zero[index] = 0.0
            near = list(base)
            near[index] = base[index] * 1e-12
            exact = m.relations(t, v, tuple(zero))
            close = m.relations(t, v, tuple(near))
            for key in finite_keys:
                with self.subTest(case=label, quantity=key):
                    self.assertTrue(math.isfinite(exact[key]))
                    self.assertAlmostEqual(exact[key], close[key], delta=1e-6 * abs(close[key]))
            for key in infinite_keys:
                with self.subTest(case=label, quantity=key):
                    self.assertTrue(math.isinf(exact[key]))

    def test_acoustic_velocity_nan_propagates(self):
        z = (math.nan,) * 6
        self.assertTrue(math.isnan(m.relations(25.0, 0.001, z)["ACVEL"]))

    def test_div_gives_ieee_results(self):
        cases = [(1.0, 0.0, math.inf), (-1.0, 0.0, -math.inf), (1.0, -0.0, -math.inf),
                 (0.0, 0.0, math.nan), (math.nan, 0.0, math.nan), (6.0, 3.0, 2.0)]
        for a, b, want in cases:
            with self.subTest(a=a, b=b):
                got = m.div(a, b)
                if math.isnan(want):
                    self.assertTrue(math.isnan(got))
                else:
                    self.assertEqual(got, want)


class SubstitutionTest(unittest.TestCase):
    """The given values each program reports in place of computed ones."""

    def setUp(self):
        self.t, self.v = 300.0, 0.05
        self.z = m.free_energy(self.t, self.v)
        self.X1, self.X2 = 111.0, 222.0

    def test_tables_rows(self):
        Z, Z1, Z2 = self.z[0], self.z[1], self.z[2]
        T = self.t + 273.15
        X1, X2, v = self.X1, self.X2, self.v
        S = -Z1
        rows = {
            1: dict(P=X1, V=v, S=S, U=X2, H=X1 * v + X2),
            2: dict(P=X1, V=v, S=X2, U=T * X2 + Z, H=X1 * v + (T * X2 + Z)),
            3: dict(P=X2, V=v, S=S, U=X1 - X2 * v, H=X1),
            4: dict(P=X1, V=v, S=S, U=(X2 + 273.15) * S + Z, H=X1 * v + ((X2 + 273.15) * S + Z)),
            5: dict(P=X1, V=X2, S=S, U=T * S + Z, H=X1 * X2 + (T * S + Z)),
            6: dict(P=-Z2, V=X2, S=S, U=T * S + Z, H=X1),
            7: dict(P=-Z2, V=X2, S=S, U=X1, H=-Z2 * X2 + X1),
        }
        for K in (1, 2, 3, 4, 5, 6, 7, 0, 8, -3):
            want = rows.get(K, rows[7])
            got = m.tables_state(K, X1, X2, self.t, v, self.z)
            with self.subTest(K=K):
                self.assertEqual(got["T"], self.t)
                self.assertEqual(got["A"], Z)
                for key, value in want.items():
                    self.assertEqual(got[key], value, key)

    def test_calculator_rows(self):
        Z, Z1, Z2 = self.z[0], self.z[1], self.z[2]
        TK = self.t + 273.15
        X1, X2, v = self.X1, self.X2, self.v
        rows = {
            1: (X2, X1 * v + X2),
            2: (Z - TK * Z1, X1 * v + (Z - TK * Z1)),
            3: (X1 - X2 * v, X1),
            4: (Z - (X2 + 273.15) * Z1, X1 * v + (Z - (X2 + 273.15) * Z1)),
            5: (Z - TK * Z1, X1 * X2 + (Z - TK * Z1)),
            6: (X1 + Z2 * X2, X1),
            7: (X1, X1 - Z2 * X2),
        }
        for K, (U, H) in rows.items():
            got = m.calculator_state(K, X1, X2, self.t, v, self.z)
            with self.subTest(K=K):
                self.assertEqual((got["T"], got["V"], got["S"], got["P"]), (self.t, v, -Z1, -Z2))
                self.assertEqual((got["U"], got["H"]), (U, H))


class SaturationLineTest(unittest.TestCase):
    def test_reference_values(self):
        cases = [("-1.45", "597.5639519", "43.64989867"), ("0", "663.9100156", "47.91905272"),
                 ("25", "3404.444176", "201.5384655"), ("100", "106424.6188", "3773.512415"),
                 ("200", "1604203.0", "33358.97009"), ("300", "8778791.961", "123141.8676"),
                 ("370.74", "21663342.65", "260464.7502")]
        for t, psat, dpsat in cases:
            p, dp = m.saturation_line(float(t))
            with self.subTest(t=t):
                assert_printed(self, p, psat, "psat")
                assert_printed(self, dp, dpsat, "dpsat")

    def test_derivative_matches_the_pressure_curve(self):
        for t in (0.0, 150.0, 350.0):
            with self.subTest(t=t):
                h = 1e-4
                numeric = (m.saturation_line(t + h)[0] - m.saturation_line(t - h)[0]) / (2 * h)
                self.assertAlmostEqual(m.saturation_line(t)[1] / numeric, 1.0, delta=1e-7)

    def test_below_the_fitted_range_the_series_stays_smooth_and_positive(self):
        previous = 0.0
        for t in (-40.0, -20.0, -5.0, -1.45):
            p, dp = m.saturation_line(t)
            with self.subTest(t=t):
                self.assertGreater(p, previous)
                self.assertGreater(dp, 0.0)
            previous = p

    def test_undefined_above_the_mapping_range(self):
        for t in (404.7, 500.0, math.nan):
            with self.subTest(t=t):
                self.assertTrue(all(math.isnan(x) for x in m.saturation_line(t)))


class RegionCorrelationTest(unittest.TestCase):
    def test_vapour_reference_values(self):
        cases = [(1000.0, 10.0, "130.6043438"), (100000.0, 100.0, "1.695532494"),
                 (1000000.0, 300.0, "0.2579759156"), (10000000.0, 400.0, "0.02640816568"),
                 (21660000.0, 371.0, "0.004813451984")]
        for p, t, v in cases:
            with self.subTest(p=p, t=t):
                assert_printed(self, m.vapour_volume(p, t), v)

    def test_liquid_reference_values_of_both_programs(self):
        cases = [(100000.0, 20.0, "0.001001680134", "0.001001680133"),
                 (100000.0, 100.0, "0.001043708865", "0.001043708859"),
                 (10000000.0, 300.0, "0.001397851731", "0.001397851683"),
                 (20000000.0, 350.0, "0.001666159874", "0.001666159737")]
        for p, t, v_tables, v_calc in cases:
            with self.subTest(p=p, t=t):
                assert_printed(self, m.liquid_volume(p, t, m.TCW_TABLES), v_tables, "tables")
                assert_printed(self, m.liquid_volume(p, t, m.TCW_CALC), v_calc, "calculator")

    def test_negative_radicand_takes_no_square_root(self):
        # Near the critical temperature at low pressure the radicand is negative.
        zaux, v = m._liquid(1e5, 374.0, m.TCW_TABLES)
        self.assertTrue(math.isfinite(v))
        self.assertGreater(zaux, 0.0)

    def test_single_precision_critical_temperature(self):
        self.assertEqual(m.TCW_TABLES, 647.2999877929688)
        self.assertNotEqual(m.TCW_TABLES, m.TCW_CALC)


class StartingEstimateTest(unittest.TestCase):
    def test_reference_branches(self):
        cases = [(100000.0, 100.0, 0, "1.695532494"), (1000000.0, 100.0, 0, "0.001043235968"),
                 (15000000.0, 300.0, 0, "0.001377912775"), (21000000.0, 370.0, 0, "0.004901722349"),
                 (20000000.0, 360.0, 0, "0.7336217761"), (25000000.0, 371.0, 0, "0.7336217761"),
                 (100000.0, 20.0, 200, "1.284732132"), (100000.0, 100.0, 100, "0.001043708865"),
                 (611.0, 0.005, 0, "206.2415953"), (611.0, -5.0, 0, "0.001000916604")]
        for p, t, L, v in cases:
            with self.subTest(p=p, t=t, L=L):
                assert_printed(self, m.starting_volume(p, t, L, m.TCW_TABLES), v)

    def test_widened_single_precision_constants(self):
        self.assertEqual(m.EST_TR1, 0.962689995765686)
        self.assertEqual(m.EST_TR2, 1.0010000467300415)
        self.assertEqual(m.EST_VFIX, 0.7336217761039734)
        self.assertEqual(m.EST_TLIM, 370.739990234375)

    def test_line_test_compares_pascals_with_beta(self):
        # Above Tr2 every pressure above beta Pa is "above the line": the
        # estimate is the vapour correlation at beta Pa times beta, over P.
        t = 400.0
        Tr = (t + 273.15) / 643.89
        beta = 15.74373327 + -34.17061978 * Tr + 19.31380707 * m._pow(Tr, 2)
        p = 1e6
        self.assertEqual(m.starting_volume(p, t, 0, m.TCW_TABLES),
                         m.vapour_volume(beta, t) * beta / p)
        # A pressure below beta Pa is not above the line: the vapour choice.
        self.assertEqual(m.starting_volume(0.5, t, 0, m.TCW_TABLES), m.vapour_volume(0.5, t))

    def test_fallbacks_where_a_correlation_is_undefined(self):
        cases = [
            ("zero pressure", 0.0, 300.0, 0, m.EST_VFIX),
            ("negative pressure", -5.0, 300.0, 200, m.EST_VFIX),
            ("nan pressure", math.nan, 300.0, 100, m.EST_VFIX),
            ("liquid forced at 500 degC, low pressure", 1e5, 500.0, 100, m.vapour_volume(1e5, 500.0)),
            ("vapour forced on a cold liquid", 1930697.7288832497, -5.0, 200, m.EST_VFIX),
        ]
        for label, p, t, L, want in cases:
            with self.subTest(case=label):
                self.assertEqual(m.starting_volume(p, t, L, m.TCW_TABLES), want)


def solve_state(t, v, est):
    """Given values of all seven pairs at the state (t, v), rounded to 12 digits."""
    z = m.free_energy(t, v)
    r = m.relations(t, v, z)
    P, U, S, H = (float("%.12g" % r[k]) for k in ("P", "U", "S", "H"))
    return {1: (P, U), 2: (P, S), 3: (H, P), 4: (P, t), 5: (P, v), 6: (H, v), 7: (U, v)}


class ReferenceSolveTest(unittest.TestCase):
    CASES = [
        ("vapour", 300.0, 0.05, (290.0, 0.045), ("4196985.38917", "2534511.85186",
                                                 "5904.31150013", "2744361.12131"), (5, 4)),
        ("liquid", 250.0, 0.0011, (240.0, 0.00105), ("25332525.6864", "1021609.51478",
                                                     "2648.70669901", "1049475.29303"), (6, 4)),
    ]

    def test_state_values(self):
        for label, t, v, _, refs, _ in self.CASES:
            r = m.relations(t, v, m.free_energy(t, v))
            for key, ref in zip(("P", "U", "S", "H"), refs):
                with self.subTest(state=label, quantity=key):
                    assert_printed(self, r[key], ref, key)

    def test_every_solver_returns_the_state(self):
        for label, t, v, est, _, (l_free, l_fixed) in self.CASES:
            solver = m.Solver()
            for K, (vi1, vi2) in solve_state(t, v, est).items():
                vo1, vo2, z, L, report = solver.solve(K, vi1, vi2, est[0], est[1], 0, m.TCW_TABLES)
                with self.subTest(state=label, K=K):
                    self.assertIsNone(report)
                    self.assertLess(abs(vo1 - t), 1e-8)
                    self.assertLess(abs(vo2 - v), 1e-12)
                    self.assertEqual(L, l_free if K <= 4 else l_fixed)
                    self.assertEqual(solver.evaluations, L - 1)

    def test_fixed_variables_come_back_exactly(self):
        solver = m.Solver()
        pairs = solve_state(300.0, 0.05, None)
        vo1, _, _, _, _ = solver.solve(4, *pairs[4], 290.0, 0.045, 0, m.TCW_TABLES)
        self.assertEqual(vo1, 300.0)
        for K in (5, 6, 7):
            with self.subTest(K=K):
                _, vo2, _, _, report = solver.solve(K, *pairs[K], 290.0, 0.045, 0, m.TCW_TABLES)
                self.assertIsNone(report)
                self.assertEqual(vo2, 0.05)

    def test_pair_codes_and_carried_pressure(self):
        solver = m.Solver()
        pairs = solve_state(300.0, 0.05, None)
        self.assertEqual(solver.PGIVEN, 0.0)
        solver.solve(6, *pairs[6], 290.0, 0.045, 0, m.TCW_TABLES)
        self.assertEqual(solver.PGIVEN, 0.0)
        codes = {1: 7, 2: 2, 3: 4, 4: 3, 5: 6, 6: 8, 7: 1, 9: 1}
        for K, code in codes.items():
            vi1, vi2 = pairs.get(K, pairs[7])
            solver.solve(K, vi1, vi2, 290.0, 0.045, 0, m.TCW_TABLES)
            with self.subTest(K=K):
                self.assertEqual(solver.IPAIR, code)
                # H & V and U & V keep the pressure of the last pressure-pair solve.
                self.assertEqual(solver.PGIVEN, pairs[5][0])

    def test_pressure_temperature_with_no_volume_estimate(self):
        solver = m.Solver()
        pairs = solve_state(250.0, 0.0011, None)
        for L in (0, 100):
            with self.subTest(L=L):
                _, vo2, _, Lout, report = solver.solve(4, *pairs[4], 0.0, 0.0, L, m.TCW_TABLES)
                self.assertIsNone(report)
                self.assertLess(abs(vo2 - 0.0011), 1e-12)
                self.assertGreaterEqual(Lout, 2)

    def test_converged_start_point_costs_one_step(self):
        t, v = 300.0, 0.05
        z = m.free_energy(t, v)
        solver = m.Solver()
        vo1, vo2, _, L, _ = solver.solve(2, -z[2], -z[1], t, v, 0, m.TCW_TABLES)
        self.assertEqual(L, 2)
        self.assertAlmostEqual(vo1, t, delta=1e-9)
        self.assertAlmostEqual(vo2, v, delta=1e-14)


class FakeFreeEnergy:
    """Scripted free-energy values; records the points at which it is evaluated."""

    def __init__(self, values):
        self.values = values
        self.points = []

    def __call__(self, t, v):
        self.points.append((t, v))
        z = self.values(len(self.points), t, v)
        return tuple(float(x) for x in z)


class NewtonDriverTest(unittest.TestCase):
    def run_with(self, fake, *args):
        # The iteration alone: the root check of the programs' solve would judge the fake's states.
        solver = m.Solver()
        with mock.patch.object(m, "free_energy", fake):
            result = solver._plain_solve(*args)
        return solver, result

    def test_residual_equal_to_tolerance_is_not_converged(self):
        # Pressure & temperature, VI1 = 1e6: F1 = Z2 + 1e6 = 1 gives r1 = 1e-4 = TOL1
        # exactly at the first step; one ulp less converges.
        fake = FakeFreeEnergy(lambda n, t, v: (0, 0, -999999.0 if n == 1 else -1e6, 0, 0, 1e9))
        _, (_, _, _, L, report) = self.run_with(fake, 4, 1e6, 20.0, 0.0, 0.001, 0, m.TCW_TABLES)
        self.assertEqual((L, report), (3, None))
        below = math.nextafter(-999999.0, -math.inf)
        fake = FakeFreeEnergy(lambda n, t, v: (0, 0, below, 0, 0, 1e9))
        _, (_, _, _, L, _) = self.run_with(fake, 4, 1e6, 20.0, 0.0, 0.001, 0, m.TCW_TABLES)
        self.assertEqual(L, 2)

    def test_volume_floor(self):
        # p = 1/v; a pressure of 1e6 sends the first step far below 1e-4 m3/kg.
        fake = FakeFreeEnergy(lambda n, t, v: (0, 0, -1.0 / v, 0, 0, 1.0 / (v * v)))
        self.run_with(fake, 4, 1e6, 20.0, 0.0, 1.0, 0, m.TCW_TABLES)
        self.assertEqual(fake.points[1], (20.0, 1e-4))

    def test_estimate_step_only_for_unusable_estimates(self):
        cases = [
            ("zero temperature is usable", 1, 0.0, 0.05, False),
            ("zero volume is not", 1, 100.0, 0.0, True),
            ("negative temperature is not", 2, -1.0, 0.05, True),
            ("fixed volume pairs never estimate", 7, -1.0, 0.05, False),
        ]
        vapour = m.free_energy(100.0, 1.5)
        fake = FakeFreeEnergy(lambda n, t, v: vapour)
        for label, K, vo1, vo2, estimated in cases:
            calls = []

            def spy(p, t, L, tcw):
                calls.append((p, t, L, tcw))
                return 1.5

            with self.subTest(case=label), mock.patch.object(m, "starting_volume", spy):
                self.run_with(fake, K, 101629.9416, 2326231.706, vo1, vo2, 0, m.TCW_TABLES)
                self.assertEqual(bool(calls), estimated)

    def test_gives_up_after_one_thousand_evaluations(self):
        # Internal energy & volume with a constant residual: never converges.
        fake = FakeFreeEnergy(lambda n, t, v: (1.0, 0, 0, -1.0, 0, n))
        solver, (vo1, vo2, z, L, report) = self.run_with(fake, 7, 0.0, 0.05, 25.0, 0.04, 0,
                                                         m.TCW_TABLES)
        self.assertEqual(len(fake.points), 1000)
        self.assertEqual(L, 1001)
        self.assertEqual((vo1, vo2), (25.0, 0.04))
        self.assertEqual(z[5], 1000.0)
        self.assertEqual(report, [1001, 0.0, 0.05, 25.0, 0.04, solver.TNEW, solver.VNEW])
        self.assertEqual((solver.TOLD, solver.VOLD), (solver.TNEW, solver.VNEW))
        self.assertEqual(solver.VNEW, 0.05)

    def test_domain_exits_give_up_with_nan_values(self):
        nan6 = FakeFreeEnergy(lambda n, t, v: (math.nan,) * 6)
        far = FakeFreeEnergy(lambda n, t, v: (1e9, 0, 0, -1e-6, 0, 0))
        flat = FakeFreeEnergy(lambda n, t, v: (0, 0, 0, 0, 0, 0))
        cases = [
            # label, fake, args, evaluations, (TNEW, VNEW) shown or None for nan
            ("start below absolute zero", flat, (7, 1e6, 0.01, -300.0, 0.04, 0), 0, (-300.0, 0.01)),
            ("start volume not positive", flat, (7, 1e6, -0.5, 25.0, 0.04, 0), 0, (25.0, -0.5)),
            ("nan residuals", nan6, (1, 1e5, 1e6, 25.0, 0.01, 0), 1, None),
            ("singular Jacobian", flat, (4, 1e5, 25.0, 0.0, 0.01, 0), 1, None),
            ("step below absolute zero", far, (7, 1.0, 0.05, 25.0, 0.04, 0), 1, "cold"),
        ]
        for label, fake, args, evaluations, shown in cases:
            fake.points.clear()
            solver, (vo1, vo2, z, L, report) = self.run_with(fake, *args, m.TCW_TABLES)
            with self.subTest(case=label):
                self.assertEqual(len(fake.points), evaluations)
                self.assertEqual(L, 1001)
                self.assertTrue(all(math.isnan(x) for x in z))
                self.assertEqual(report[0], 1001)
                self.assertEqual(report[5:], [solver.TNEW, solver.VNEW])
                self.assertEqual((solver.TOLD, solver.VOLD), (solver.TNEW, solver.VNEW))
                if isinstance(shown, tuple):
                    self.assertEqual(tuple(report[5:]), shown)
                elif shown == "cold":
                    self.assertLessEqual(report[5] + 273.15, 0.0)
                if args[0] == 4:
                    self.assertEqual(vo1, args[2])

    def test_give_up_keeps_the_set_up_outputs(self):
        # A residual that never shrinks (given value 3, Z = 1): every pair gives up,
        # by the iteration limit or by leaving the domain.
        fake = FakeFreeEnergy(lambda n, t, v: (1.0, 0, 0, -1.0, 1.0, 1.0))
        for K, vo in ((4, (20.0, 0.04)), (5, (25.0, 0.05)), (6, (25.0, 0.05)), (7, (25.0, 0.04))):
            fake.points.clear()
            with self.subTest(K=K):
                _, (vo1, vo2, _, L, report) = self.run_with(fake, K, 3.0, 20.0 if K == 4 else 0.05,
                                                            25.0, 0.04, 0, m.TCW_TABLES)
                self.assertEqual(L, 1001)
                self.assertEqual((vo1, vo2), vo)
                self.assertEqual(tuple(report[3:5]), vo)


class FieldTest(unittest.TestCase):
    def test_field_examples(self):
        cases = [
            ("I5", 1001, " 1001"), ("I5", 0, "    0"), ("I5", -42, "  -42"), ("I5", 123456, "*****"),
            ("E20.8", 101325.0, "       .10132500E+06"),
            ("E20.8", -1234.5678, "      -.12345678E+04"),
            ("E20.8", 0.0, "       .00000000E+00"),
            ("E20.8", 9.9999999996, "       .10000000E+02"),
            ("E20.8", 1.0e-120, "       .10000000-119"),
            ("E20.8", 1.0e100, "       .10000000+101"),
            ("D15.8", 273.15, "  .27315000D+03"),
            ("D15.8", -0.00123, " -.12300000D-02"),
            ("F14.4", 101325.0, "   101325.0000"),
            ("F14.6", 0.001, "       .001000"),
            ("F14.4", -0.5, "        -.5000"),
            ("F14.6", -2.5e-7, "      -.000000"),
            ("F14.6", 5.0e-7, "       .000001"),
            ("F14.4", 1.0e12, "*" * 14),
            # half-up on the 16-digit string, not on the binary value
            ("F6.2", 2.675, "  2.68"),
            ("E10.3", 2.675, "  .268E+01"),
            ("F14.6", -0.0, "       .000000"),
            ("E20.8", -0.0, "       .00000000E+00"),
            ("F5.0", 0.4, "   0."),
            ("F14.6", 4.9e-7, "       .000000"),
            ("F14.6", 5.0e-9, "       .000000"),
            ("E20.8", 1.7976931348623157e308, "       .17976931+309"),
            ("E20.8", 5e-324, "       .49406565-323"),
            ("D15.8", 99.999999995, "  .10000000D+03"),
            ("E20.8", math.nan, "                 NaN"),
            ("E20.8", -math.inf, "                -Inf"),
            ("F2.1", math.inf, "**"),
            ("D15.8", math.inf, "            Inf"),
        ]
        for item, x, field in cases:
            with self.subTest(item=item, x=x):
                parsed = fmt.parse(item)[0]
                self.assertEqual(fmt.records(item, [x])[0], [field])
                if parsed[0] == "I":
                    self.assertEqual(fmt.integer_field(x, parsed[1]), field)
                elif parsed[0] == "F":
                    self.assertEqual(fmt.fixed_field(x, parsed[1], parsed[2]), field)
                else:
                    self.assertEqual(fmt.exponent_field(x, parsed[1], parsed[2], parsed[0]), field)

    def test_longest_exponent_text_fits_d15_8(self):
        for x in (-1e-300, -1.7976931348623157e308, -9.99999999e-100):
            with self.subTest(x=x):
                self.assertEqual(len(fmt.exponent_text(x, 8, "D")), 14)


class WriterTest(unittest.TestCase):
    def test_records_of_statements(self):
        cases = [
            ('(/, 10X, "SELECT ONE", /)', [], ["", "          SELECT ONE", ""]),
            ("(10X, A)", ["LIQUID PHASE "], ["          LIQUID PHASE "]),
            ('("0", 10X, /)', [], ["0", ""]),
            ("(2(A, E20.8, /, 10X))", ["P= ", 1.0e6, "U= ", 2.0e3],
             ["P=        .10000000E+07", "          U=        .20000000E+04", ""]),
            ("(/, /, /, /, /, /)", [], [""] * 7),
            ('(1X, 3("-"))', [], [" ---"]),
            ('(I3, 2(I2))', [1, 2, 3, 4, 5], ["  1 2 3", " 4 5"]),
            ("(I2)", [1, 2], [" 1", " 2"]),
            ('(" X=", I2, 5X)', [7, 8], [" X= 7", " X= 8"]),
            ('(2(2(I1), "|"))', [1, 2, 3, 4], ["12|34|"]),
            ("(5X, A, 3X, A)", ["", "b"], ["        b"]),
        ]
        for notation, values, want in cases:
            with self.subTest(format=notation):
                self.assertEqual(fmt.records(notation, values)[0], want)

    def test_continue_item_only_after_the_last_value(self):
        self.assertEqual(fmt.records("(A, \\)", ["x"]), (["x"], True))
        self.assertEqual(fmt.records("(A, \\, A)", ["x", "y"]), (["xy"], False))
        self.assertEqual(fmt.records("(A, \\, A)", ["x"]), (["x"], True))

    def test_type_errors(self):
        cases = [("(I5)", [1.0], 6206), ("(E20.8)", [1], 6207), ("(F14.4)", ["x"], 6205),
                 ("(A)", [3], 6207), ('("text")', [1.0], 6206)]
        for notation, values, number in cases:
            with self.subTest(format=notation):
                with self.assertRaises(fmt.FormatError) as ctx:
                    fmt.records(notation, values)
                self.assertEqual(ctx.exception.number, number)

    def test_carriage_control_bytes(self):
        cases = [
            # label, (line_open, continue_pending), record, bytes
            ("blank on open line", (True, False), " a", b"\r\na"),
            ("zero on open line", (True, False), "0a", b"\r\n\r\na"),
            ("one on open line", (True, False), "1a", b"\r\n\x0c\x08 \ra"),
            ("plus on open line", (True, False), "+a", b"\ra"),
            ("other character", (True, False), "Xa", b"\r\na"),
            ("empty record", (True, False), "", b"\r\n"),
            ("first record blank", (False, False), " a", b"a"),
            ("first record zero", (False, False), "0a", b"\r\na"),
            ("first record one", (False, False), "1a", b"\r\n\x0c\x08 \ra"),
            ("first record plus", (False, False), "+a", b"\ra"),
            ("first record empty", (False, False), "", b""),
            ("continue pending", (True, True), "0a", b"0a"),
            ("continue pending, empty", (True, True), "", b" "),
        ]
        for label, (line_open, pending), record, want in cases:
            unit = fmt.Unit()
            unit.line_open, unit.continue_pending = line_open, pending
            fmt.hand_over(unit, record)
            with self.subTest(case=label):
                self.assertEqual(bytes(unit.out), want)
                self.assertEqual((unit.line_open, unit.continue_pending), (True, False))

    def test_select_one_on_an_open_line(self):
        unit = fmt.Unit()
        unit.line_open = True
        fmt.write(unit, '(/, 10X, "SELECT ONE", /)', [])
        self.assertEqual(bytes(unit.out), b"\r\n\r\n         SELECT ONE\r\n")

    def test_prompt_read_and_next_record(self):
        # A prompt with the continue item keeps the input on its line; after the
        # read the next blank-controlled record starts where the echo left off.
        unit = fmt.Unit()
        unit.line_open = True
        fmt.write(unit, "(A, \\)", ["      PROMPT = "])
        self.assertTrue(unit.continue_pending)
        fmt.read_hook(unit)
        fmt.write(unit, '(1X, "next")', [])
        self.assertEqual(bytes(unit.out), b"\r\n     PROMPT = next")
        # Without the continue item the read starts on a new line.
        unit = fmt.Unit()
        fmt.write_record(unit, " Please")
        fmt.read_hook(unit)
        self.assertEqual(bytes(unit.out), b"Please\r\n")
        self.assertFalse(unit.line_open)
        # A record while continue is pending prints its first character too.
        unit = fmt.Unit()
        fmt.write(unit, "(A, \\)", [" a"])
        fmt.write(unit, '("0b")', [])
        self.assertEqual(bytes(unit.out), b"a0b")

    def test_listing_state_block_lines(self):
        notation = ('(/, 10X, 2(A, E20.8, /, 10X), /, 10X, " T= ", E20.8, /, 10X, " V= ", E20.8, /, '
                    '10X, " Z= ", E20.8, /, 10X, " S= ", E20.8, /, 10X, " P= ", E20.8, /, 10X, " H= ", '
                    'E20.8, /, 10X, " U= ", E20.8, /, /, /)')
        values = ["P= ", 1e6, "U= ", 2e3] + [1.0] * 7
        recs = fmt.records(notation, values)[0]
        self.assertEqual(len(recs), 14)
        self.assertEqual(recs[0], "")
        self.assertEqual(recs[1], " " * 10 + "P=        .10000000E+07")
        self.assertEqual(recs[3], "")
        self.assertEqual(recs[4], " " * 10 + " T=        .10000000E+01")
        self.assertEqual(recs[11:], ["", "", ""])

    def test_program_end(self):
        cases = [
            ("after a read", False, b"Stop - Program terminated.\r\n"),
            ("after output", True, b"\r\nStop - Program terminated.\r\n\r\n"),
        ]
        for label, line_open, want in cases:
            console = fmt.Unit()
            console.line_open = line_open
            printer = fmt.Unit("LPT1")
            with self.subTest(case=label):
                self.assertEqual(fmt.stop(console, [printer]), 0)
                self.assertEqual(bytes(console.out), want)
                self.assertEqual(bytes(printer.out), b"")
        printer = fmt.Unit("LPT1")
        fmt.write(printer, "(/, 10X, A)", ["ZEPPU1"])
        fmt.stop(fmt.Unit(), [printer])
        self.assertEqual(bytes(printer.out), b"\r\n         ZEPPU1\r\n")

    def test_error_report_bytes(self):
        self.assertEqual(fmt.error_report(6101, "READ", "CON", "bad integer"),
                         b"\r\nrun-time error F6101: READ(CON)\r\n- bad integer\r\n")


def load_tests(loader, tests, ignore):
    # The worked examples in the two modules' docstrings are checked too.
    tests.addTests(doctest.DocTestSuite(m))
    tests.addTests(doctest.DocTestSuite(fmt))
    return tests


if __name__ == "__main__":
    unittest.main()
