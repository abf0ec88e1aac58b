"""What every function takes as arguments: real numbers of any Python or NumPy type give the same
state as a float (a Result for scalars, Arrays for arrays); values that are not real numbers are
refused with a TypeError that names the argument, whatever the function and position; enum
arguments take their member or its exact name; threads= and transport= are checked on every
call, scalars included."""
import datetime
import decimal
import fractions

import numpy as np
import pytest

import hwprops
from hwprops import Equation, Pair, Phase

# The calls, each with one argument replaced by the value under test (the others plain floats).
CALLS = {
    "solve x1": (lambda x: hwprops.solve("PT", x, 25.0), "x1"),
    "solve x2": (lambda x: hwprops.solve("PT", 1e5, x), "x2"),
    "solve swapped letters": (lambda x: hwprops.solve("TP", 25.0, x), "x2"),
    "solve t_estimate": (lambda x: hwprops.solve("Ph", 1e5, 1e5, t_estimate=x), "t_estimate"),
    "state P": (lambda x: hwprops.state(P=x, T=25.0), "P"),
    "state T": (lambda x: hwprops.state(T=x, P=1e5), "T"),
    "at t": (lambda x: hwprops.at(x, 0.0009), "t"),
    "at reference T": (lambda x: hwprops.at(25.0, 0.0009, reference=(x, 1e5, 0.0, 0.0)),
                       "reference T"),
    "saturation reference s": (
        lambda x: hwprops.saturation(T=[50.0], reference={"T": 25.0, "P": 1e5, "h": 0.0, "s": x}),
        "reference s"),
    "saturation P": (lambda x: hwprops.saturation(P=x), "P"),
    "surface_tension t": (lambda x: hwprops.surface_tension(x), "t"),
    "melting_pressure t": (lambda x: hwprops.melting_pressure(x), "t"),
    "sublimation_pressure t": (lambda x: hwprops.sublimation_pressure(x), "t"),
    "solid_at p": (lambda x: hwprops.solid_at(0.0, x), "p"),
}

NOT_NUMBERS = [
    True, np.bool_(False), "1e5", b"1e5", 1e5 + 0j, np.complex128(1e5), np.datetime64("2024-01-01"),
    np.timedelta64(5, "s"), datetime.datetime(2024, 1, 1), None.__class__, object(),
    np.array([True, False]), np.array(["1e5"]), np.array([b"1e5"]), np.array([1e5 + 1j]),
    np.array(["2024-01-01"], dtype="datetime64[D]"), np.array([1e5], dtype=object),
    [1e5, None], [1e5, "25"], np.ma.masked_array([1e5, 2e5], mask=[False, True]),
]


@pytest.mark.parametrize("call", CALLS)
@pytest.mark.parametrize("value", NOT_NUMBERS, ids=lambda v: type(v).__name__ + "-" + repr(v)[:20])
def test_values_that_are_not_real_numbers_raise_type_error_naming_the_argument(call, value):
    f, name = CALLS[call]
    with pytest.raises(TypeError, match=rf"^{name}: "):
        f(value)


# Real numbers as the library would read them: 1e5 Pa and 25 deg C as every numeric type.
P_FORMS = [100000, 1e5, np.int32(100000), np.int64(100000), np.uint32(100000), np.uint64(100000),
           np.float32(1e5), np.float64(1e5), np.longdouble(1e5), decimal.Decimal("1e5"),
           fractions.Fraction(100000)]
T_FORMS = [25, np.int8(25), np.uint8(25), np.float16(25.0), decimal.Decimal("25"),
           fractions.Fraction(50, 2)]


def test_every_real_scalar_type_is_a_float_and_gives_a_result():
    reference = hwprops.state(P=1e5, T=25.0).as_dict()
    for p in P_FORMS:
        for t in T_FORMS:
            r = hwprops.state(P=p, T=t)
            assert isinstance(r, hwprops.Result), (type(p), type(t))
            assert repr(r.as_dict()) == repr(reference), (type(p), type(t))
    assert isinstance(hwprops.at(np.float16(25.0), decimal.Decimal("0.0009")), hwprops.Result)
    assert isinstance(hwprops.saturation(T=np.uint16(100)), hwprops.Saturation)
    assert hwprops.surface_tension(np.int64(100)) == hwprops.surface_tension(100.0)
    assert hwprops.melting_pressure(np.float32(0.5)) == hwprops.melting_pressure(0.5)
    assert hwprops.solid_at(np.int8(-10), 100000) is hwprops.solid_at(-10.0, 1e5) is True
    # Arrays of integers and of narrower floats are read as float64 and give Arrays.
    a = hwprops.state(P=np.array([100000, 200000], dtype=np.uint32), T=np.float16([25.0, 25.0]))
    b = hwprops.state(P=np.array([1e5, 2e5]), T=25.0)
    assert isinstance(a, hwprops.Arrays)
    assert all(np.array_equal(a[k], b[k], equal_nan=True) for k in hwprops.PROPERTIES)


ENUM_ARGUMENTS = [
    # (call with the value, accepted values, values of the wrong type, unknown names)
    (lambda x: hwprops.solve("PT", 1e5, 110.0, phase=x), (Phase.liquid, "liquid"),
     (True, 1, 2.0, np.int32(1)), ("Liquid", "gas")),
    (lambda x: hwprops.solve(x, 1e5, 25.0), (Pair.pressure_temperature, "pressure_temperature",
                                             "PT", "pt"), (4, 4.0, True), ("PX", "")),
    (lambda x: hwprops.state(P=1e5, T=25.0, equation=x), (Equation.iapws2017, "iapws2017"),
     (1, True, 1.0), ("IAPWS2017", "2017")),
]


@pytest.mark.parametrize("call, accepted, wrong_type, unknown", ENUM_ARGUMENTS)
def test_enum_arguments_take_their_member_or_its_exact_name(call, accepted, wrong_type, unknown):
    results = [repr(call(x).as_dict()) for x in accepted]
    assert len(set(results)) == 1
    for x in wrong_type:
        with pytest.raises(TypeError):
            call(x)
    for x in unknown:
        with pytest.raises(ValueError):
            call(x)


THREADS = [
    # (threads=, what it raises or None)
    (None, None), (1, None), (np.int64(3), None), (hwprops.MAX_THREADS, None),
    (0, ValueError), (-1, ValueError), (hwprops.MAX_THREADS + 1, ValueError), (2**31, ValueError),
    (100_000, ValueError), ("x", TypeError), ("4", TypeError), (2.0, TypeError), (True, TypeError),
]


@pytest.mark.parametrize("threads, error", THREADS)
def test_threads_is_checked_on_scalar_and_array_calls(threads, error):
    for call in (lambda: hwprops.state(P=1e5, T=25.0, threads=threads),
                 lambda: hwprops.solve("PT", 1e5, [25.0, 30.0], threads=threads),
                 lambda: hwprops.at(25.0, 0.0009, threads=threads),
                 lambda: hwprops.saturation(T=[100.0], threads=threads)):
        if error is None:
            call()
        else:
            with pytest.raises(error, match="threads"):
                call()


def test_transport_is_a_bool():
    assert hwprops.state(P=1e5, T=25.0, transport=np.bool_(True)).viscosity > 0
    for value in ("no", 0, None, [True]):
        with pytest.raises(TypeError, match="transport"):
            hwprops.state(P=1e5, T=25.0, transport=value)
        with pytest.raises(TypeError, match="transport"):
            hwprops.at([25.0], 0.0009, transport=value)
