"""Heavy-water (D2O) properties from the hwprops library.

Units everywhere: temperature in deg C, pressure in Pa, specific volume in m3/kg, density in
kg/m3, energies (enthalpy h, internal energy u, Helmholtz energy) in J/kg, entropy and heat
capacities in J/(kg K), speed of sound in m/s.

    >>> import hwprops
    >>> r = hwprops.state(P=1e5, T=25.0)
    >>> r.density, r.cp, r.speed_of_sound
    >>> a = hwprops.solve("PT", 1e5, numpy.linspace(25, 350, 14))   # a dict of arrays
    >>> a.enthalpy, a.status

Scalar calls return a ``Result`` with named attributes and raise ``hwprops.Error`` (a
``ValueError``) when no state is found. Array calls (any argument a NumPy array or a list)
broadcast their arguments like a ufunc and never raise for one element: each element's status
is in the ``status`` array and its numbers are NaN where no state was found.

Transport properties on request: ``transport=True`` on solve(), state() and at() adds viscosity
(Pa s), thermal_conductivity (W/(m K)), kinematic_viscosity and thermal_diffusivity (m2/s),
prandtl, each also as name_liquid and name_vapour for the saturated states of a two-phase
mixture (whose own values are NaN), the flags viscosity_in_range, conductivity_in_range and
releases_definition, and transport_status. ``surface_tension(t)`` gives N/m.

    >>> r = hwprops.state(P=1e5, T=25.0, transport=True)
    >>> r.viscosity, r.thermal_conductivity, r.prandtl
"""

import enum as _enum
import os as _os
import numbers as _numbers

import numpy as _np

from . import _core

__all__ = [
    "Error", "Pair", "Phase", "Status", "SaturationStatus", "Result", "Saturation", "Arrays",
    "solve", "state", "at", "saturation", "critical_point", "surface_tension", "PROPERTIES",
    "UNITS", "TRANSPORT_PROPERTIES", "TRANSPORT_UNITS", "TRANSPORT_STATUSES",
    "SURFACE_TENSION_RANGE", "Equation", "melting_pressure", "ice_ih_melting_pressure",
    "sublimation_pressure", "solid_at",
]

Pair = _enum.IntEnum("Pair", [(name, value) for name, value, _ in _core.PAIRS])
Pair.__doc__ = ("The pairs of given values; x1 and x2 come in the order of the name "
                "(enthalpy_pressure: x1 = h in J/kg, x2 = P in Pa).")
Phase = _enum.IntEnum("Phase", _core.PHASES)
Phase.__doc__ = ("automatic: the stable state. liquid / vapour: start on that branch and accept "
                 "a metastable state of that phase.")
Status = _enum.IntEnum("Status", _core.STATUSES)
# The equations of state: the library's own (the default everywhere) and the IAPWS-2017
# formulation for heavy water.
Equation = _enum.IntEnum("Equation", _core.EQUATIONS)
Status.__doc__ = "The outcome of a solve: ok and two_phase are states, the others failures."
SaturationStatus = _enum.IntEnum("SaturationStatus", _core.SATURATION_STATUSES)
SaturationStatus.__doc__ = "The outcome of a saturation call."

Result = _core.Result
Saturation = _core.Saturation

#: The numeric properties of a state, in the library's order.
PROPERTIES = tuple(name for name, _ in _core.STATE_FIELDS)
#: Units of every property and of the saturation values, by name.
UNITS = dict(_core.STATE_FIELDS)
SATURATION_UNITS = dict(_core.SATURATION_FIELDS)
#: The transport properties that transport=True adds (each also as name_liquid, name_vapour).
TRANSPORT_PROPERTIES = tuple(name for name, _ in _core.TRANSPORT_FIELDS)
TRANSPORT_UNITS = dict(_core.TRANSPORT_FIELDS)
#: The names of transport_status codes, by code.
TRANSPORT_STATUSES = {value: name for name, value in _core.TRANSPORT_STATUSES}
#: deg C: the surface tension's range, from 3.8 deg C to the critical temperature.
SURFACE_TENSION_RANGE = _core.SURFACE_TENSION_RANGE


class Error(ValueError):
    """No state for the given values: ``status`` (a Status or SaturationStatus member) says why,
    ``message`` names the given values. A ValueError, as Python code expects of an argument that
    has no answer."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message

    def __reduce__(self):
        return (type(self), (self.status, self.message))


_core._bind(Error, sorted(Status, key=int), sorted(SaturationStatus, key=int))


class Arrays(dict):
    """The result of an array call: a dict of NumPy arrays, one per property (also readable as
    attributes: ``a.enthalpy`` is ``a["enthalpy"]``), all of the broadcast shape of the
    arguments, with a ``status`` array of Status (or SaturationStatus) codes."""

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None

    def __dir__(self):
        return list(self.keys()) + list(super().__dir__())

    def ok(self):
        """A boolean array: where a state was found (status ok or two_phase for a solve, ok for
        a saturation call)."""
        s = self["status"]
        return (s == 0) | (s == 1) if "quality" in self else s == 0


# The pairs by every name a caller may use: the library's name, the enum member (or its number),
# and the letters of the two values in either order, upper or lower case ("PT", "ph", "hP"). The
# letters given also fix the order of x1 and x2: solve("PH", p, h) and solve("HP", h, p) are the
# same state. Each entry is (selector, swap x1 and x2).
_PAIR_CODES = {}
_PAIR_LETTERS = {}
for _name, _value, _letters in _core.PAIRS:
    _PAIR_CODES[_name] = (_value, False)
    _PAIR_CODES[_value] = (_value, False)
    _PAIR_LETTERS[frozenset(_letters.upper())] = (_value, _letters)
    for _text, _swap in ((_letters, False), (_letters[::-1], True)):
        for _form in {_text, _text.upper(), _text.lower()}:
            _PAIR_CODES[_form] = (_value, _swap)
_PHASE_CODES = {}
for _name, _value in _core.PHASES:
    _PHASE_CODES[_name] = _value
    _PHASE_CODES[_value] = _value
_PHASE_CODES["vapor"] = _PHASE_CODES["vapour"]

# The argument types that take the scalar path; everything else (arrays, lists, 0-d arrays) is
# broadcast. bool is an int but not a property value.
_SCALARS = frozenset({float, int, _np.float64, _np.float32, _np.int64, _np.int32})
_OPTIONAL_SCALARS = _SCALARS | {type(None)}


def _pair(pair):
    try:
        return _PAIR_CODES[pair]
    except (KeyError, TypeError):
        raise Error(Status.invalid_input, f"unknown pair {pair!r}; one of "
                    + ", ".join(sorted(n for n, _, _ in _core.PAIRS))
                    + " or their letters (PT, Ph, Ps, Pu, Pv, hv, uv, Th, Ts, Tu, vs, hs, Px, Tx)") from None


def _phase(phase):
    try:
        return _PHASE_CODES[phase]
    except (KeyError, TypeError):
        raise Error(Status.invalid_input,
                    f"unknown phase {phase!r}; one of automatic, liquid, vapour") from None


def _equation(equation):
    """The code of an equation given by name ("library", "iapws2017") or Equation member."""
    if isinstance(equation, Equation):
        return int(equation)
    if isinstance(equation, str) and equation in Equation.__members__:
        return int(Equation[equation])
    raise ValueError(f"unknown equation {equation!r}: 'library' or 'iapws2017'")


def _threads(threads):
    """None: one thread per processor (the affinity mask, when the system has one)."""
    if threads is None:
        try:
            return len(_os.sched_getaffinity(0))
        except AttributeError:
            return 0
    threads = int(threads)
    if threads < 1:
        raise ValueError("threads must be at least 1 (or None: every processor)")
    return threads


def _flat(*args):
    """Broadcasts the arguments (None stays None) and returns the shape and each as a contiguous
    1-D float64 array."""
    given = [_np.asarray(a, dtype=_np.float64) for a in args if a is not None]
    shaped = _np.broadcast_arrays(*given)
    shape = shaped[0].shape if shaped else ()
    flat = iter(_np.ascontiguousarray(a).reshape(-1) for a in shaped)
    return shape, [None if a is None else next(flat) for a in args]


_FLAGS = frozenset(("metastable", "unstable", "multiple_states", *_core.TRANSPORT_FLAGS))


def _arrays(columns, shape):
    out = Arrays()
    for name, column in columns.items():
        if name in _FLAGS:
            column = column.view(_np.bool_)
        out[name] = column.reshape(shape)
    return out


def solve(pair, x1, x2, phase="automatic", t_estimate=None, v_estimate=None, *, threads=None,
          transport=False, equation="library"):
    """The state of heavy water with the given pair of values.

    pair: "PT", "Ph", "Ps", "Pu", "Pv", "hv", "uv", "Th", "Ts", "Tu", "vs", "hs", "Px", "Tx"
        (x the vapour quality; letters in either order: they give the order
    of x1 and x2; P pressure in Pa, T temperature in deg C, h enthalpy in J/kg, s entropy in
    J/(kg K), u internal energy in J/kg, v specific volume in m3/kg), a library name such as
    "pressure_temperature", or a Pair member (then x1, x2 follow the member's name).
    phase: "automatic" (the stable state, or the two-phase mixture), "liquid" or "vapour" (start
    on that branch and accept a metastable state of it).
    t_estimate (deg C), v_estimate (m3/kg): optional starting estimates of the solve.
    threads: worker threads for arrays (None: every processor).
    equation: "library" (the library's own equation of state, the default) or "iapws2017" (the
    IAPWS-2017 formulation; its range ends at the melting and sublimation curves, 825 K and
    1200 MPa, and a solid state raises Error with status out_of_range and a message saying
    "solid"). The result's equation attribute names it.

    Scalars: a Result (attributes temperature, pressure, volume, density, enthalpy, entropy,
    internal_energy, cp, cv, speed_of_sound, ... and status, quality, phase); raises Error when no
    state is found. Arrays (any argument an array or a list, broadcast together): Arrays, a dict
    of arrays of every property plus status, quality, evaluations, metastable and unstable; NaN
    where no state was found. Two-phase states have status two_phase, the mixture's volume,
    energies and entropy, quality 0 to 1 and NaN derivatives.

    transport=True adds the transport properties (see TRANSPORT_PROPERTIES: Pa s, W/(m K), m2/s)
    as attributes or arrays, each also as name_liquid and name_vapour, the values of the two
    saturated states of a two-phase mixture (the mixture's own are NaN, transport_status
    'mixture'; for a single phase the _liquid and _vapour values are NaN), with the flags
    viscosity_in_range, conductivity_in_range and releases_definition (False: the state is of the
    library's own equation, not the IAPWS-2017 one the releases are defined with) and
    transport_status ('ok', 'no_state', 'unstable', 'mixture'; arrays: codes, see
    TRANSPORT_STATUSES). Without it those attributes raise AttributeError.
    """
    code, swap = _pair(pair)
    if swap:
        x1, x2 = x2, x1
    phase = _phase(phase)
    if (type(x1) in _SCALARS and type(x2) in _SCALARS and type(t_estimate) in _OPTIONAL_SCALARS
            and type(v_estimate) in _OPTIONAL_SCALARS):
        return _core.solve(code, x1, x2, phase, t_estimate, v_estimate, bool(transport),
                           _equation(equation))
    shape, (a, b, t0, v0) = _flat(x1, x2, t_estimate, v_estimate)
    return _arrays(_core.solve_many(code, a, b, phase, t0, v0, _threads(threads),
                                    bool(transport), _equation(equation)), shape)


# Keyword symbols of state(): the letters of the pair tables.
_KEYWORDS = ("P", "T", "h", "s", "u", "v", "x")


def state(*, P=None, T=None, h=None, s=None, u=None, v=None, x=None, phase="automatic",
          t_estimate=None, v_estimate=None, threads=None, transport=False,
          equation="library"):
    """The state with two given values by keyword, e.g. state(P=1e5, T=25.0) or
    state(P=p_array, h=h_array).

    P pressure in Pa, T temperature in deg C, h enthalpy in J/kg, s entropy in J/(kg K), u
    internal energy in J/kg, v specific volume in m3/kg, x vapour quality (0 to 1). Exactly two
    must be given (a value is given when it is not None: T=0 is 0 deg C); the pairs are PT, Ph,
    Ps, Pu, Pv, hv, uv, Th, Ts, Tu, vs, hs, Px and Tx. For
    the properties at a temperature and volume use at(t, v). Other arguments (transport=True
    among them) and the result as for solve().
    """
    values = (P, T, h, s, u, v, x)
    found = _STATE_PAIRS.get(tuple(x is not None for x in values))
    if found is None:
        given = ", ".join(k for k, x in zip(_KEYWORDS, values) if x is not None)
        raise TypeError("state() takes two of P, T, h, s, u, v, x: PT, Ph, Ps, Pu, Pv, hv, uv, "
                        "Th, Ts, Tu, vs, hs, Px or Tx "
                        f"(given: {given or 'none'}); at(t, v) for T and v")
    code, i1, i2 = found
    x1, x2 = values[i1], values[i2]
    if (type(x1) in _SCALARS and type(x2) in _SCALARS and t_estimate is None
            and v_estimate is None):
        return _core.solve(code, x1, x2, _phase(phase), None, None, bool(transport),
                           _equation(equation))
    return solve(code, x1, x2, phase, t_estimate, v_estimate, threads=threads,
                 transport=transport, equation=equation)


# state()'s pairs by which keywords are given: (selector, index of x1, index of x2).
_STATE_PAIRS = {}
for _code, _letters in _PAIR_LETTERS.values():
    _key = tuple(k.upper() in _letters.upper() for k in _KEYWORDS)
    _STATE_PAIRS[_key] = (_code, *(_KEYWORDS.index(c) for c in _letters))


def at(t, v, *, threads=None, transport=False, equation="library"):
    """Every property at temperature t (deg C) and specific volume v (m3/kg), stable or not.

    Scalars: a Result (pressure in Pa, energies in J/kg, ...; status ok; phase 'unstable' and unstable True where the state is not one
    of the fluid, metastable True for a superheated liquid or subcooled vapour); raises Error
    where no state is defined (T <= 0 K, v <= 0, not finite). Arrays: Arrays of every property
    and the metastable and unstable flags, NaN where no state is defined. transport=True adds
    the transport properties as for solve() (the _liquid and _vapour ones NaN: at() gives no
    mixture); an unstable state has NaN ones, transport_status 'unstable'. equation: as for
    solve(); the flags follow that equation's own branches and saturation.
    """
    if type(t) in _SCALARS and type(v) in _SCALARS:
        return _core.at(t, v, bool(transport), _equation(equation))
    shape, (a, b) = _flat(t, v)
    return _arrays(_core.at_many(a, b, _threads(threads), bool(transport), _equation(equation)),
                   shape)


def saturation(T=None, P=None, *, threads=None, equation="library"):
    """The saturated liquid and vapour of the equation at temperature T (deg C, from the triple
    point 3.82 deg C to the critical temperature) or at pressure P (Pa, from the triple-point
    pressure to the critical pressure); give exactly one.

    Scalars: a Saturation with t (deg C), p (Pa), v_liquid, v_vapour (m3/kg), h_liquid, h_vapour,
    u_liquid, u_vapour (J/kg), s_liquid, s_vapour (J/(kg K)), dpdt (Pa/K); raises Error (status a
    SaturationStatus) outside the saturation line. Arrays: Arrays of those names plus a status
    array of SaturationStatus codes, NaN where the status is not ok. equation: as for solve()
    (the 2017 equation's line runs from its triple point, 3.819 deg C and 661.587 Pa).
    """
    if (T is None) == (P is None):
        raise TypeError("saturation() takes exactly one of T (deg C) and P (Pa)")
    x, by_pressure = (T, False) if P is None else (P, True)
    if type(x) in _SCALARS:
        return _core.saturation(x, by_pressure, _equation(equation))
    shape, (a,) = _flat(x)
    out = _arrays(_core.saturation_many(a, by_pressure, _threads(threads), _equation(equation)),
                  shape)
    bad = out["status"] != SaturationStatus.ok
    if bad.any():
        for name in SATURATION_UNITS:
            out[name][bad] = _np.nan
    return out


def surface_tension(t):
    """Surface tension of the saturated liquid in N/m at t (deg C; IAPWS R5-85(1994)). The
    release's range is 3.8 deg C to the critical temperature 370.697 deg C
    (SURFACE_TENSION_RANGE), where it is 0; below it (a supercooled liquid) the release's equation
    is still evaluated, above it the value is NaN. A scalar for a scalar, else an array of the
    shape of t."""
    if type(t) in _SCALARS:
        return _core.surface_tension(t)
    a = _np.asarray(t, dtype=_np.float64)
    return _core.surface_tension_many(_np.ascontiguousarray(a).reshape(-1)).reshape(a.shape)


def critical_point(equation="library"):
    """The critical point of the equation itself: (t in deg C, v in m3/kg, p in Pa)."""
    return _core.critical_point(_equation(equation))


def melting_pressure(t):
    """Pa above which the liquid freezes at t (deg C): ice III, V or VI from -18.735 to
    41.85 deg C; NaN elsewhere (warmer, no ice forms up to 1200 MPa)."""
    return _core.melting_pressure(t)


def ice_ih_melting_pressure(t):
    """Pa below which the liquid freezes to ice Ih at t (deg C), -18.735 to 3.819 deg C; NaN
    elsewhere."""
    return _core.ice_ih_melting_pressure(t)


def sublimation_pressure(t):
    """The vapour pressure over ice Ih at t (deg C), -63.15 to 3.819 deg C, in Pa; NaN
    elsewhere."""
    return _core.sublimation_pressure(t)


def solid_at(t, p):
    """Whether (t deg C, p Pa) lies in the solid region of heavy water."""
    return _core.solid_at(t, p)


MIN_TEMPERATURE = _core.MIN_TEMPERATURE  # deg C: the triple point
MAX_TEMPERATURE = _core.MAX_TEMPERATURE  # deg C
MAX_PRESSURE = _core.MAX_PRESSURE        # Pa
TRIPLE_POINT_TEMPERATURE = _core.TRIPLE_POINT_TEMPERATURE  # deg C


class Table:
    """A spline property table for simulation codes, built from an equation (not the equation:
    see the README's "Tables for simulation codes" for its accuracy and cost).

        >>> t = hwprops.Table(equation="library")          # about a second, 52 MB
        >>> a = t.lookup("ph", 7e6, numpy.linspace(1e6, 3e6, 5))
        >>> a.temperature, a.quality, a.dv_dh_at_p, a.status
        >>> t.save("d2o.tbl"); t = hwprops.Table.load("d2o.tbl")

    lookup(pair, x1, x2): pair is "vu" (v m3/kg, u J/kg), "ph" (p Pa, h J/kg), "pt" (p Pa,
    t deg C), "ps" (p Pa, s J/(kg K)) or "hs" (h J/kg, s J/(kg K)); the arguments broadcast like
    a ufunc, and the result holds an array per property (temperature, pressure, volume, density,
    enthalpy, internal_energy, entropy, cp, cv, speed_of_sound, quality, viscosity,
    thermal_conductivity, dv_dh_at_p, dv_dp_at_h, dt_dh_at_p, dt_dp_at_h, dp_du_at_v,
    dp_dv_at_u), with status (TABLE_STATUSES), phase (TABLE_PHASES) and near_critical. NaN
    where the status is neither ok nor two_phase. Options: min_temperature, max_temperature
    (deg C; None: the equation's own), min_pressure (100 Pa), max_pressure (100 MPa),
    subcritical_nodes, supercritical_nodes, volume_nodes (None: the defaults).
    """

    def __init__(self, equation="library", *, min_temperature=None, max_temperature=None,
                 min_pressure=100.0, max_pressure=1.0e8, subcritical_nodes=None,
                 supercritical_nodes=None, volume_nodes=None, threads=None, _core_table=None):
        if _core_table is not None:
            self._table = _core_table
            return
        nan = float("nan")
        self._table = _core.Table(
            _equation(equation),
            nan if min_temperature is None else float(min_temperature),
            nan if max_temperature is None else float(max_temperature),
            float(min_pressure), float(max_pressure),
            561 if subcritical_nodes is None else int(subcritical_nodes),
            201 if supercritical_nodes is None else int(supercritical_nodes),
            101 if volume_nodes is None else int(volume_nodes),
            _threads(threads))

    @classmethod
    def load(cls, path):
        """A table written by save(); a bad file raises ValueError saying why."""
        return cls(_core_table=_core.Table.load(_os.fspath(path)))

    def save(self, path):
        self._table.save(_os.fspath(path))

    @property
    def options(self):
        return self._table.options

    @property
    def bytes(self):
        return self._table.bytes

    def lookup(self, pair, x1, x2, *, threads=None):
        shape, (a, b) = _flat(x1, x2)
        columns = self._table.lookup(str(pair).lower(), a, b, _threads(threads))
        out = Arrays()
        for name, column in columns.items():
            out[name] = column.reshape(shape)
        return out


TABLE_STATUSES = ("ok", "two_phase", "out_of_range", "invalid_input")
TABLE_PHASES = ("none", "liquid", "vapour", "supercritical", "two_phase")
__all__ += ["Table", "TABLE_STATUSES", "TABLE_PHASES"]
