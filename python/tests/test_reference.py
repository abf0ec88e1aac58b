"""The reference= keyword and the slopes along the saturation line through the package: each
reference's zeros, a custom reference in both of its forms, given values read in the reference
for scalars and arrays alike, unusable references as ValueError, and the mixture's derivatives
and line slopes as attributes and columns."""
import math

import numpy as np
import pytest

import hwprops
from hwprops import Status


@pytest.mark.parametrize("equation", ["library", "iapws2017"])
def test_each_reference_has_its_zeros(equation):
    nbp = hwprops.saturation(P=101325.0, equation=equation, reference="normal_boiling_point")
    assert nbp.h_liquid == 0.0 and nbp.s_liquid == 0.0
    t_triple = 3.82 if equation == "library" else 276.969 - 273.15
    tp = hwprops.saturation(T=t_triple, equation=equation, reference="triple_point_liquid")
    assert tp.u_liquid == 0.0 and tp.s_liquid == 0.0
    for custom in ({"T": 50.0, "P": 1e6, "h": 1000.0, "s": 2.0}, (50.0, 1e6, 1000.0, 2.0)):
        r = hwprops.state(P=1e6, T=50.0, equation=equation, reference=custom)
        assert r.enthalpy == pytest.approx(1000.0, rel=1e-9)
        assert r.entropy == pytest.approx(2.0, rel=1e-9)


@pytest.mark.parametrize("reference", [None, "own", "triple_point_liquid",
                                       "normal_boiling_point", (20.0, 2e5, -5e4, 10.0)])
def test_given_values_in_the_reference_solve_back_scalars_and_arrays(reference):
    base = hwprops.state(P=3e6, T=np.array([40.0, 300.0, 450.0]), reference=reference)
    again = hwprops.state(P=3e6, h=base.enthalpy, reference=reference)
    assert np.allclose(again.temperature, base.temperature, rtol=1e-10)
    by_s = hwprops.state(P=3e6, s=base.entropy[1], reference=reference)
    assert by_s.temperature == pytest.approx(300.0, rel=1e-10)
    own = hwprops.state(P=3e6, T=300.0)
    # Every derivative is the equation's own, whatever the reference.
    assert by_s.cp == pytest.approx(own.cp, rel=1e-9)
    at = hwprops.at(300.0, own.volume, reference=reference)
    assert at.pressure == own.pressure
    assert at.enthalpy - own.enthalpy == pytest.approx(base.enthalpy[1] - own.enthalpy, abs=1e-6)


def test_unusable_references_are_value_errors():
    for bad in ("boiling", (1e4, 1e5, 0.0, 0.0), {"T": 25.0, "P": 1e5, "h": 0.0},
                (25.0, 1e5, 0.0)):
        with pytest.raises(ValueError):
            hwprops.state(P=1e5, T=25.0, reference=bad)
    with pytest.raises(ValueError):
        hwprops.saturation(T=np.array([50.0, 60.0]), reference=(1e4, 1e5, 0.0, 0.0))


def test_mixture_derivatives_and_line_slopes_are_attributes_and_columns():
    r = hwprops.state(P=1e6, x=0.4)
    assert r.status is Status.two_phase
    assert math.isinf(r.cp) and r.dp_dv_at_t == 0.0 and math.isnan(r.ds_dp_at_t)
    assert r.cv > 0.0 and r.speed_of_sound > 0.0
    # (dT/dp)_h of the mixture is the line's slope.
    assert r.joule_thomson == r.saturation.dtdp
    a = hwprops.saturation(P=np.array([1e5, 1e6]))
    assert np.all(a.dvdp_vapour < 0.0) and np.all(a.dhdp_liquid > 0.0)
    assert hwprops.SATURATION_UNITS["dtdp"] == "K/Pa" and hwprops.UNITS["du_dp_at_v"] == "m3/kg"
    # The mixture still has no transport properties of its own.
    t = hwprops.state(P=1e6, x=0.4, transport=True)
    assert t.transport_status == "mixture" and math.isnan(t.viscosity)


# Long enough to run in many blocks on worker threads (the interruptible path), with a
# reference of each kind: every element must be the scalar call's in that reference.
@pytest.mark.parametrize("reference", ["normal_boiling_point", {"T": 20.0, "P": 2e5, "h": -5e4,
                                                                "s": 10.0}])
def test_long_blocked_array_calls_apply_the_reference_to_every_element(reference):
    n = 10_000
    t = np.linspace(10.0, 350.0, n)
    picks = [0, 1, 4095, 4096, 7777, n - 1]
    pt = hwprops.state(P=2e7, T=t, threads=4, transport=True, reference=reference)
    h = hwprops.state(P=2e7, h=pt.enthalpy, threads=3, reference=reference)
    assert np.allclose(h.temperature, t, rtol=1e-10)
    at = hwprops.at(t, pt.volume, threads=4, reference=reference)
    sat = hwprops.saturation(T=np.linspace(10.0, 350.0, n // 10), threads=4, reference=reference)
    for i in picks:
        one = hwprops.state(P=2e7, T=t[i], transport=True, reference=reference)
        assert (pt.enthalpy[i], pt.entropy[i], pt.viscosity[i]) == (
            one.enthalpy, one.entropy, one.viscosity)
        assert at.internal_energy[i] == hwprops.at(t[i], pt.volume[i],
                                                   reference=reference).internal_energy
    one_sat = hwprops.saturation(T=sat.t[-1], reference=reference)
    assert (sat.h_vapour[-1], sat.s_liquid[-1]) == (one_sat.h_vapour, one_sat.s_liquid)


REFERENCE_ARGUMENTS = [
    # (reference=, the error it raises)
    ("Own", ValueError), ("", ValueError), ({"T": 25.0, "P": 1e5, "h": 0.0, "s": 0.0, "u": 0.0},
                                            ValueError),
    ((25.0, 1e5, 0.0, 0.0, 0.0), ValueError), (np.array([[25.0, 1e5], [0.0, 0.0]]), TypeError),
    (5, TypeError), (True, TypeError), (b"own", TypeError), ({"own"}, TypeError),
    ((25.0, "1e5", 0.0, 0.0), TypeError), ({"T": 25.0, "P": 1e5, "h": None, "s": 0.0}, TypeError),
    ((25.0, np.array([1e5, 2e5]), 0.0, 0.0), TypeError),
]


@pytest.mark.parametrize("reference, error", REFERENCE_ARGUMENTS)
def test_reference_arguments_are_checked_on_every_call(reference, error):
    for call in (lambda: hwprops.state(P=1e5, T=25.0, reference=reference),
                 lambda: hwprops.solve("PT", 1e5, [25.0, 30.0], reference=reference),
                 lambda: hwprops.at(25.0, 0.0009, reference=reference),
                 lambda: hwprops.saturation(T=[100.0], reference=reference)):
        with pytest.raises(error, match="reference"):
            call()


def test_custom_reference_components_take_any_real_number_type():
    import decimal
    import fractions
    plain = hwprops.state(P=1e6, T=50.0, reference=(50.0, 1e6, 1000.0, 2.0))
    for custom in ((np.float32(50.0), 1000000, decimal.Decimal("1000"), fractions.Fraction(2)),
                   np.array([50.0, 1e6, 1000.0, 2.0]),
                   {"s": np.int64(2), "h": 1000, "P": 1e6, "T": 50}):
        assert hwprops.state(P=1e6, T=50.0, reference=custom).enthalpy == plain.enthalpy
