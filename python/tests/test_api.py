"""The package's functions against the C++ API: the same numbers to the last bit through the
scalar path and the array path, broadcasting, the pair names and keyword forms, statuses and
exceptions, two-phase mixtures, and thread counts that change nothing."""
import math
import pickle

import numpy as np
import pytest

import hwprops
from hwprops import Pair, Status, SaturationStatus

PROPS = hwprops.PROPERTIES


def bits(result):
    """A result's dict with every value by its repr: NaN equals NaN."""
    return {k: repr(v) for k, v in result.as_dict().items()}


def same(a, b):
    """Equal to the last bit, NaN equal to NaN."""
    a, b = np.asarray(a, float), np.asarray(b, float)
    return a.shape == b.shape and bool(np.all((a == b) | (np.isnan(a) & np.isnan(b))))


# States that reach every status and both phases through each pair: a liquid, a vapour, a
# supercritical state, two-phase mixtures, a metastable start, values out of range and invalid.
def reference_cases():
    liquid = hwprops.state(P=1e7, T=250.0)
    vapour = hwprops.state(P=1e5, T=300.0)
    hot = hwprops.state(P=3e7, T=500.0)
    cases = []
    for r in (liquid, vapour, hot):
        given = {"P": r.pressure, "T": r.temperature, "h": r.enthalpy, "s": r.entropy,
                 "u": r.internal_energy, "v": r.volume}
        for name, code, letters in hwprops._core.PAIRS:
            if "x" in letters:
                continue  # a single-phase state has no quality
            cases.append((code, given[letters[0]], given[letters[1]], 0))
    cases += [
        (int(Pair.enthalpy_pressure), 1.0e6, 1.0e5, 0),      # two-phase at 1 bar
        (int(Pair.pressure_entropy), 5.0e6, 4000.0, 0),      # two-phase at 5 MPa
        (int(Pair.energy_volume), 1.0e6, 0.1, 0),            # two-phase at a fixed volume
        (int(Pair.pressure_temperature), 1.0e5, 110.0, 1),   # superheated liquid
        (int(Pair.pressure_temperature), 1.0e5, 900.0, 0),   # out of range
        (int(Pair.pressure_temperature), float("nan"), 25.0, 0),  # invalid
        (int(Pair.pressure_volume), 1.0e5, -1.0, 0),         # invalid
    ]
    return cases


def test_every_pair_scalar_and_array_agree_with_the_cpp_api_to_the_last_bit(cpp_reference):
    cases = reference_cases()
    rows = cpp_reference([f"solve {c} {x1!r} {x2!r} {ph}" for c, x1, x2, ph in cases])
    seen = set()
    for (code, x1, x2, phase), row in zip(cases, rows):
        status, evaluations, quality, *state = row
        expected = dict(zip(PROPS, state))
        seen.add(status)
        if status in (Status.ok, Status.two_phase):
            r = hwprops.solve(Pair(code), x1, x2, phase=hwprops.Phase(phase))
            assert r.status == status and r.evaluations == evaluations
            assert same(r.quality, quality)
            for name in PROPS:
                assert same(getattr(r, name), expected[name]), (code, x1, x2, name)
            assert (r.metastable, r.unstable) == (bool(state[-2]), bool(state[-1]))
        else:
            with pytest.raises(hwprops.Error) as e:
                hwprops.solve(Pair(code), x1, x2, phase=hwprops.Phase(phase))
            assert e.value.status == status
        # The array path: the same element inside a larger array.
        a = hwprops.solve(Pair(code), np.array([x1, x1]), np.array([x2, x2]),
                          phase=hwprops.Phase(phase))
        assert list(a.status) == [status, status]
        assert list(a.evaluations) == [evaluations] * 2
        for name in PROPS:
            assert same(a[name], [expected[name]] * 2), (code, name)
    assert seen == {0, 1, 3, 4}


def test_at_and_saturation_agree_with_the_cpp_api(cpp_reference):
    tv = [(25.0, 0.0009), (100.0, 1.5), (300.0, 0.0018), (25.0, 0.003), (500.0, 0.02),
          (25.0, -1.0)]
    rows = cpp_reference([f"at {t!r} {v!r}" for t, v in tv])
    arrays = hwprops.at(np.array([t for t, _ in tv]), np.array([v for _, v in tv]))
    for i, ((t, v), row) in enumerate(zip(tv, rows)):
        for k, name in enumerate(PROPS):
            assert same(arrays[name][i], row[k])
        assert (arrays.metastable[i], arrays.unstable[i]) == (bool(row[-2]), bool(row[-1]))
        if v > 0:
            r = hwprops.at(t, v)
            assert all(same(getattr(r, name), row[k]) for k, name in enumerate(PROPS))
    temps = [3.82, 25.0, 100.0, 370.0, 1.0]
    rows = cpp_reference([f"saturation_t {t!r}" for t in temps])
    sat = hwprops.saturation(T=np.array(temps))
    for i, (t, row) in enumerate(zip(temps, rows)):
        assert sat.status[i] == row[0]
        if row[0] == SaturationStatus.ok:
            s = hwprops.saturation(T=t)
            for k, name in enumerate(hwprops.SATURATION_UNITS):
                assert same(getattr(s, name), row[1 + k]) and same(sat[name][i], row[1 + k])
        else:
            assert all(math.isnan(sat[name][i]) for name in hwprops.SATURATION_UNITS)
    rows = cpp_reference(["saturation_p 100000.0"])
    assert same(hwprops.saturation(P=1e5).t, rows[0][1])


def test_library_examples():
    # The figures the library documents for its own interface.
    r = hwprops.at(25.0, 0.0009)
    assert r.pressure == pytest.approx(13050360.07, rel=1e-9)
    assert r.cp == pytest.approx(4202.064709, rel=1e-9)
    assert r.speed_of_sound == pytest.approx(1416.652516, rel=1e-9)
    t, v, p = hwprops.critical_point()
    assert (t, v, p) == pytest.approx((370.7452340, 0.0027932862, 21.661372e6), rel=1e-7)
    assert hwprops.saturation(P=1.0e5).t == pytest.approx(101.048750, abs=1e-6)


@pytest.mark.parametrize("pair, x1, x2", [
    ("PT", 1e5, 25.0), ("TP", 25.0, 1e5), ("pt", 1e5, 25.0), ("pressure_temperature", 1e5, 25.0),
    (Pair.pressure_temperature, 1e5, 25.0),
])
def test_a_pair_by_any_name_gives_the_same_state(pair, x1, x2):
    assert bits(hwprops.solve(pair, x1, x2)) == bits(hwprops.state(P=1e5, T=25.0))


def test_letters_give_the_order_of_the_values_and_the_enum_the_library_order():
    h = hwprops.state(P=1e6, T=200.0).enthalpy
    a = hwprops.solve("Ph", 1e6, h)
    b = hwprops.solve("hP", h, 1e6)
    c = hwprops.solve(Pair.enthalpy_pressure, h, 1e6)
    d = hwprops.state(h=h, P=1e6)
    assert bits(a) == bits(b) == bits(c) == bits(d)
    assert a.temperature == pytest.approx(200.0, abs=1e-9)


def test_keyword_form_picks_the_pair_by_what_is_given_and_zero_is_a_value():
    r = hwprops.state(P=1e7, T=250.0)
    for kw in (dict(P=r.pressure, s=r.entropy), dict(P=r.pressure, u=r.internal_energy),
               dict(P=r.pressure, v=r.volume), dict(h=r.enthalpy, v=r.volume),
               dict(u=r.internal_energy, v=r.volume)):
        assert hwprops.state(**kw).temperature == pytest.approx(250.0, abs=1e-8), kw
    # T=0 is 0 deg C (below the triple point), not a missing value.
    with pytest.raises(hwprops.Error) as e:
        hwprops.state(P=1e5, T=0)
    assert e.value.status == Status.out_of_range
    for kw in ({}, dict(P=1e5), dict(P=1e5, T=25.0, h=1e5), dict(T=25.0, v=0.001),
               dict(s=300.0, u=1e5), dict(h=1e5, x=0.5)):
        with pytest.raises(TypeError):
            hwprops.state(**kw)


def test_scalar_failures_raise_a_value_error_with_status_and_message():
    cases = [(("PT", 1e5, 900.0), Status.out_of_range), (("PT", math.nan, 25.0),
             Status.invalid_input), (("Pv", 1e5, 0.0), Status.invalid_input)]
    for args, status in cases:
        with pytest.raises(ValueError) as e:
            hwprops.solve(*args)
        assert isinstance(e.value, hwprops.Error)
        assert e.value.status is status
        assert "pressure_" in e.value.message and str(e.value) == e.value.message
    err = pickle.loads(pickle.dumps(e.value))
    assert (err.status, err.message) == (e.value.status, e.value.message)
    with pytest.raises(hwprops.Error):
        hwprops.solve("PX", 1e5, 25.0)
    with pytest.raises(hwprops.Error):
        hwprops.solve("PT", 1e5, 25.0, phase="plasma")
    with pytest.raises(hwprops.Error) as e:
        hwprops.at(25.0, -1.0)
    assert e.value.status == Status.invalid_input
    with pytest.raises(hwprops.Error) as e:
        hwprops.saturation(T=400.0)
    assert e.value.status is SaturationStatus.above_critical
    with pytest.raises(TypeError):
        hwprops.saturation(T=100.0, P=1e5)
    with pytest.raises(TypeError):
        hwprops.saturation()


def test_array_failures_are_statuses_with_nan_numbers():
    a = hwprops.solve("PT", [1e5, 1e5, math.nan, 1e5], [25.0, 900.0, 25.0, -300.0])
    assert list(a.status) == [Status.ok, Status.out_of_range, Status.invalid_input,
                              Status.invalid_input]
    assert list(a.ok()) == [True, False, False, False]
    for name in PROPS:
        assert np.isfinite(a[name][0]) and np.all(np.isnan(a[name][1:])), name
    assert np.all(np.isnan(a.quality))
    s = hwprops.saturation(P=[1e5, 1e9, 10.0])
    assert list(s.status) == [SaturationStatus.ok, SaturationStatus.above_critical,
                              SaturationStatus.below_triple_point]
    assert list(s.ok()) == [True, False, False]


def test_two_phase_is_the_lever_rule_between_the_saturated_states():
    r = hwprops.state(P=1e5, h=1.0e6)
    sat = hwprops.saturation(P=1e5)
    assert r.status is Status.two_phase and r.phase == "two_phase"
    assert 0.0 < r.quality < 1.0
    assert r.quality == pytest.approx((1.0e6 - sat.h_liquid) / (sat.h_vapour - sat.h_liquid),
                                      rel=1e-12)
    assert r.volume == pytest.approx(sat.v_liquid + r.quality * (sat.v_vapour - sat.v_liquid),
                                     rel=1e-12)
    assert r.temperature == pytest.approx(sat.t, abs=1e-9)
    # The homogeneous mixture's derivatives: cp infinite, the equilibrium speed of sound finite
    # and below the vapour's own.
    assert math.isinf(r.cp) and 0.0 < r.speed_of_sound < hwprops.state(P=1e5, x=1.0).speed_of_sound
    assert r.saturation.v_vapour == pytest.approx(sat.v_vapour, rel=1e-12)
    assert hwprops.state(P=1e5, T=25.0).saturation is None
    a = hwprops.solve("Ph", 1e5, np.linspace(5e5, 2e6, 7))
    assert np.all(a.status == Status.two_phase)
    assert np.all(np.diff(a.quality) > 0) and np.all(np.isinf(a.cp))


def test_phase_names_and_the_metastable_liquid():
    assert hwprops.state(P=1e5, T=25.0).phase == "liquid"
    assert hwprops.state(P=1e5, T=300.0).phase == "vapour"
    assert hwprops.state(P=3e7, T=500.0).phase == "supercritical"
    # Above the critical temperature but below the critical pressure: gas, as the accuracy table
    # names it (10 MPa and 443 C was once called supercritical), on both equations.
    for equation in ("library", "iapws2017"):
        assert hwprops.state(P=1e7, T=443.0, equation=equation).phase == "gas"
        assert hwprops.state(P=3e7, T=443.0, equation=equation).phase == "supercritical"
    hot_liquid = hwprops.state(P=1e5, T=110.0, phase="liquid")
    assert hot_liquid.metastable and hot_liquid.phase == "liquid"
    assert hot_liquid.volume < 0.0011
    assert not hwprops.state(P=1e5, T=110.0).metastable
    assert hwprops.at(300.0, 0.0018).phase == "unstable"


def test_broadcasting_like_a_ufunc_and_every_element_the_scalar_call():
    p = np.array([[1e5], [1e6], [2e7]])
    t = np.array([25.0, 150.0, 300.0, 600.0])
    a = hwprops.solve("PT", p, t)
    assert a.enthalpy.shape == (3, 4) and a.status.shape == (3, 4)
    assert set(a) >= set(PROPS) | {"status", "quality", "evaluations", "metastable", "unstable"}
    for i in range(3):
        for j in range(4):
            r = hwprops.solve("PT", float(p[i, 0]), float(t[j]))
            assert all(same(a[name][i, j], getattr(r, name)) for name in PROPS)
    # A list and a scalar, a 0-d array, Fortran-ordered input, estimates broadcast too.
    b = hwprops.state(P=[1e5, 1e6], T=25.0)
    assert b.enthalpy.shape == (2,)
    assert hwprops.solve("PT", np.array(1e5), 25.0).enthalpy.shape == ()
    f = np.asfortranarray(np.full((3, 4), 1e6))
    assert same(hwprops.solve("PT", f, t).enthalpy, hwprops.solve("PT", 1e6, t * np.ones((3, 1))).enthalpy)
    e = hwprops.solve("Ph", 1e6, [1e5, 5e5], t_estimate=[20.0, np.nan])
    assert np.all(e.status == Status.ok)
    with pytest.raises(ValueError):
        hwprops.solve("PT", np.ones(3), np.ones(4))
    empty = hwprops.solve("PT", np.empty(0), 25.0)
    assert empty.enthalpy.shape == (0,)


def test_thread_counts_one_and_many_give_identical_arrays():
    rng = np.random.default_rng(16)
    n = 60_000
    p = 10 ** rng.uniform(2.5, 8.2, n)
    t = rng.uniform(-10.0, 820.0, n)
    one = hwprops.solve("PT", p, t, threads=1)
    many = hwprops.solve("PT", p, t, threads=8)
    assert hwprops._core.batch_threads(n, 8) == 8
    for name in one:
        assert np.array_equal(one[name], many[name], equal_nan=one[name].dtype.kind == "f"), name
    assert {Status.ok, Status.out_of_range} <= set(np.unique(one.status))
    h = hwprops.solve("Ph", 1e6, np.linspace(1e5, 3e6, 5000), threads=1)
    k = hwprops.solve("Ph", 1e6, np.linspace(1e5, 3e6, 5000), threads=5)
    assert all(np.array_equal(h[name], k[name], equal_nan=h[name].dtype.kind == "f") for name in h)
    with pytest.raises(ValueError):
        hwprops.solve("PT", p, t, threads=0)


def test_results_name_their_units_and_convert_to_dicts():
    r = hwprops.state(P=1e5, T=25.0)
    d = r.as_dict()
    assert set(PROPS) <= set(d) and d["status"] is Status.ok and d["phase"] == "liquid"
    assert hwprops.UNITS["pressure"] == "Pa" and hwprops.UNITS["temperature"] == "deg C"
    assert hwprops.UNITS["enthalpy"] == "J/kg" and hwprops.UNITS["cp"] == "J/(kg K)"
    assert "Pa" in type(r).pressure.__doc__
    for f in (hwprops.solve, hwprops.state, hwprops.at, hwprops.saturation):
        assert all(u in f.__doc__ for u in ("deg C", "Pa", "m3/kg")), f.__name__
    assert "Result(ok" in repr(r)
    a = hwprops.state(P=[1e5], T=[25.0])
    assert a.pressure is a["pressure"]
    with pytest.raises(AttributeError):
        a.no_such_property


def test_the_pairs_beyond_the_seven_by_letters_and_keywords():
    # Each pair of the library is reachable by its letters and by state()'s keywords, and gives
    # back the state it was made from, bit for bit the same both ways: a superheated vapour, and a
    # compressed liquid asked for as a liquid (its temperature and enthalpy are also a wet
    # mixture's, which the automatic phase returns: see below).
    for p, t, phase in ((1e7, 50.0, "liquid"), (1e5, 300.0, "automatic")):
        ref = hwprops.solve("PT", p, t)
        cases = {"Th": (t, ref.enthalpy), "Ts": (t, ref.entropy), "Tu": (t, ref.internal_energy),
                 "vs": (ref.volume, ref.entropy), "hs": (ref.enthalpy, ref.entropy)}
        for letters, (x1, x2) in cases.items():
            r = hwprops.solve(letters, x1, x2, phase=phase)
            assert r.status == hwprops.Status.ok, letters
            assert abs(r.temperature - t) < 1e-6 and abs(r.volume / ref.volume - 1) < 1e-8
            by_keyword = hwprops.state(**{letters[0]: x1, letters[1]: x2}, phase=phase)
            assert by_keyword.volume == r.volume
    # An isotherm that crosses an isenthalp twice: 250 deg C with the enthalpy of the liquid at
    # 20 MPa is also a mixture of quality 0.0003 at the saturation pressure; the state of lower
    # pressure comes back, flagged, in scalars and arrays alike.
    h20 = hwprops.solve("PT", 2e7, 250.0).enthalpy
    r = hwprops.solve("Th", 250.0, h20)
    assert r.status == hwprops.Status.two_phase and r.multiple_states
    a = hwprops.solve("Th", np.array([250.0, 250.0]), np.array([h20, ref.enthalpy]))
    assert a.multiple_states[0] and not a.multiple_states[1]
    # Quality with pressure or temperature: the saturated mixture itself.
    sat = hwprops.saturation(T=150.0)
    r = hwprops.state(T=150.0, x=0.3)
    assert r.status == hwprops.Status.two_phase and abs(r.quality - 0.3) < 1e-12
    assert abs(r.pressure / sat.p - 1) < 1e-9
    r = hwprops.state(P=sat.p, x=0.3)
    assert r.status == hwprops.Status.two_phase and abs(r.temperature - 150.0) < 1e-6


# at() evaluates the equation anywhere it is defined; out_of_range flags a state outside its
# equation's range: the temperature (library: triple point to 800 deg C; 2017: -63.15 to
# 551.85 deg C), the pressure (above 0, up to 100 MPa or 1200 MPa) or the 2017 equation's solid
# region. Pressures from at() itself, read off a run: 13.05 MPa, -81.6 MPa (stretched liquid),
# -1.9e12 Pa, 0.47 MPa at 850 deg C, 10.4 MPa at 2 deg C (ice Ih for both equations' curves),
# 644 MPa / 817 MPa at 300 deg C, 3.39 MPa at 560 deg C.
OUT_OF_RANGE = [
    # (t, v, equation, outside)
    (25.0, 0.0009, "library", False),
    (25.0, 0.0009, "iapws2017", False),
    (100.0, 1.0, "library", False),           # a subcooled vapour is metastable, not outside
    (25.0, 0.00095, "library", True),         # P < 0
    (1e6, 0.001, "library", True),
    (850.0, 1.0, "library", True),
    (2.0, 0.0009, "library", True),           # below the library's triple point
    (2.0, 0.0009, "iapws2017", True),         # in the 2017 range of temperature, but ice
    (300.0, 0.00085, "library", True),        # above 100 MPa
    (300.0, 0.00085, "iapws2017", False),     # below 1200 MPa
    (560.0, 0.1, "library", False),
    (560.0, 0.1, "iapws2017", True),          # above 825 K
]


def test_at_flags_states_outside_the_equations_range_in_scalars_and_arrays():
    t, v, equations, outside = zip(*OUT_OF_RANGE)
    for case in OUT_OF_RANGE:
        r = hwprops.at(case[0], case[1], equation=case[2])
        assert r.out_of_range is case[3], case
        assert r.as_dict()["out_of_range"] is case[3]
    for equation in ("library", "iapws2017"):
        rows = [i for i, e in enumerate(equations) if e == equation]
        a = hwprops.at(np.take(t, rows), np.take(v, rows), equation=equation)
        assert a.out_of_range.dtype == bool
        assert list(a.out_of_range) == [outside[i] for i in rows]
        assert np.all(a.status == Status.ok) and np.all(np.isfinite(a.pressure))
    # What solve() returns is inside: it refuses the rest (a forced liquid under tension aside).
    assert not hwprops.state(P=1e5, T=25.0).out_of_range
    # At the ends of the range too, where the solved pressure or temperature lies a rounding
    # beyond the end (100 MPa solves to 100000000.0000117 Pa).
    ends = hwprops.solve("PT", [1e5, 1e8, 1e8, 1e5, 2e7], [25.0, 300.0, 800.0, 800.0, 3.82])
    assert np.all(ends.status == Status.ok) and not ends.out_of_range.any()
    for equation in ("library", "iapws2017"):
        top = hwprops.solve("Ph", 1e8, [1e6, 2e6], equation=equation)
        assert np.all(top.ok()) and not top.out_of_range.any()
    # A forced liquid under tension is the one state outside that solve() returns: flagged.
    tension = hwprops.at(25.0, 0.00095)
    r = hwprops.solve("Th", 25.0, tension.enthalpy, phase="liquid")
    assert r.pressure < 0.0 and r.metastable and r.out_of_range


def test_at_gives_nan_and_invalid_input_where_no_state_is_defined():
    # At or below absolute zero, at v <= 0 and for non-finite input the formula means nothing.
    t = np.array([-273.15, -300.0, 25.0, 25.0, np.nan, np.inf, 25.0])
    v = np.array([0.001, 0.001, 0.0, -1.0, 0.001, 0.001, 0.0009])
    a = hwprops.at(t, v)
    assert list(a.status) == [Status.invalid_input] * 6 + [Status.ok]
    assert list(a.ok()) == [False] * 6 + [True]
    for name in PROPS:
        assert np.all(np.isnan(a[name][:6])), name
    assert not a.out_of_range.any()
    for ti, vi in zip(t[:6], v[:6]):
        with pytest.raises(hwprops.Error) as e:
            hwprops.at(float(ti), float(vi))
        assert e.value.status is Status.invalid_input


def test_every_array_result_has_a_status_and_ok():
    calls = {
        "solve": (hwprops.solve("PT", [1e5, 1e5, 1e5], [25.0, 900.0, np.nan]),
                  [True, False, False]),
        "state two-phase": (hwprops.state(P=[1e5, 1e5], h=[1e6, -1e9]), [True, False]),
        "at": (hwprops.at(np.array([25.0, 25.0]), np.array([0.0009, -1.0])), [True, False]),
        "saturation": (hwprops.saturation(T=[100.0, 1000.0]), [True, False]),
    }
    for name, (a, ok) in calls.items():
        assert "status" in a and a.status.shape == a.ok().shape, name
        assert a.ok().dtype == bool and list(a.ok()) == ok, name
    # The issue's own example: one element, and 2-D shapes keep their shape.
    assert hwprops.at(np.array([25.0]), np.array([0.0009])).ok().tolist() == [True]
    assert hwprops.at(np.full((2, 3), 25.0), 0.0009).ok().shape == (2, 3)


SURFACE_TENSION_RANGE = [
    # (t deg C, in the release's range): 3.8 deg C to the critical 370.697 deg C, both included.
    (3.8, True), (100.0, True), (370.697, True), (3.79, False), (-273.15, False), (-1e6, False),
    (370.7, False), (400.0, False), (np.nan, False),
]


def test_surface_tension_says_where_it_is_in_range_as_the_c_interface_does():
    t, expected = zip(*SURFACE_TENSION_RANGE)
    assert [hwprops.surface_tension_in_range(x) for x in t] == list(expected)
    flags = hwprops.surface_tension_in_range(np.reshape(t, (3, 3)))
    assert flags.dtype == bool and flags.reshape(-1).tolist() == list(expected)
    assert hwprops.SURFACE_TENSION_RANGE == pytest.approx((3.8, 370.697))
    # The values beside the flags are those of the scalar call.
    values = hwprops.surface_tension(np.array(t))
    assert same(values, [hwprops.surface_tension(x) for x in t])


def test_enums_print_their_names():
    w = hwprops.state(P=1e5, h=1e6)
    assert str(w.status) == "Status.two_phase" and f"{w.status}" == "Status.two_phase"
    assert f"{w.status:d}" == "1" and w.status == 1
    for enum in (Status, SaturationStatus, Pair, hwprops.Phase, hwprops.Equation):
        for member in enum:
            assert str(member) == f"{enum.__name__}.{member.name}"
            assert "%s" % member == str(member)
