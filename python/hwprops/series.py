"""Property series as printed fluid tables: isotherms, isobars, isochores and saturation tables.

    >>> import hwprops
    >>> t = hwprops.isotherm(300, P=(1e5, 2e7), step=1e5)
    >>> t.pressure, t.density, t.viscosity, t.kind       # arrays, one element per row
    >>> t.units["viscosity"]
    'Pa s'

Each given value of the range is a row: from start towards stop with a step (as long as the
values do not pass stop; a last value within 1e-9 steps of stop is stop itself), or count values
with both ends included, in either direction. Where the series crosses the saturation line the
saturated liquid and vapour rows are inserted between the given values they lie between (the
phase met first first), marked in ``kind`` as "saturated_liquid" and "saturated_vapour"; a given
value exactly on the line is replaced by the two. Inside the dome an isochore's rows are the
two-phase mixture ("two_phase"). A saturation table has the liquid and vapour rows of each given
value. Rows without a state are "failed", with NaN numbers except their given values, and
their ``status`` (Status codes). Every property of a state is a column, with quality, the
transport properties (viscosity, thermal_conductivity, kinematic_viscosity,
thermal_diffusivity, prandtl; NaN for a mixture) and surface_tension (saturated rows). A bad
range (equal ends, a step away from stop or longer than the range, a count below 2, neither or
both of step and count, a value that is no state) raises ValueError saying why.
"""

import numpy as _np

from . import _series
from . import Arrays as _Arrays
from . import _equation

__all__ = ["Series", "isotherm", "isobar", "isochore", "saturation_table", "ROW_KINDS"]

#: The kinds of rows by code.
ROW_KINDS = {code: name for name, code in _series.ROW_KINDS}


class Series(_Arrays):
    """The rows of a series: a dict of NumPy arrays (also attributes), one per column, plus
    ``kind`` (an array of row kinds by name) and ``status`` (Status codes); ``units`` maps each
    column to its unit."""

    def __init__(self, columns, kinds, status):
        super().__init__()
        self.units = {}
        for name, unit, values in columns:
            self[name] = values
            self.units[name] = unit
        self["kind"] = _np.array([ROW_KINDS[int(k)] for k in kinds], dtype=object).astype(str)
        self["status"] = status

    def rows(self):
        """The number of rows (len() of a dict is its number of columns)."""
        return len(self["status"])


def _range(name, given):
    try:
        start, stop = given
    except (TypeError, ValueError):
        raise TypeError(f"{name} takes (start, stop), e.g. {name}=(1e5, 2e7)") from None
    return float(start), float(stop)


def _series_of(kind, fixed, given_name, given, step, count, equation):
    start, stop = _range(given_name, given)
    step = 0.0 if step is None else float(step)
    count = 0 if count is None else int(count)
    columns, kinds, status = _series.series(kind, float(fixed), start, stop, step, count,
                                            _equation(equation))
    return Series(columns, kinds, status)


def isotherm(T, P, step=None, *, count=None, equation="library"):
    """The states at temperature T (deg C) for pressures P=(start, stop) in Pa, by step (Pa) or
    count."""
    return _series_of("isotherm", T, "P", P, step, count, equation)


def isobar(P, T, step=None, *, count=None, equation="library"):
    """The states at pressure P (Pa) for temperatures T=(start, stop) in deg C, by step (K) or
    count."""
    return _series_of("isobar", P, "T", T, step, count, equation)


def isochore(v, T, step=None, *, count=None, equation="library"):
    """The states at specific volume v (m3/kg) for temperatures T=(start, stop) in deg C, by
    step (K) or count: the two-phase mixture inside the dome, the single phase outside."""
    return _series_of("isochore", v, "T", T, step, count, equation)


def saturation_table(T=None, P=None, step=None, *, count=None, equation="library"):
    """The saturated liquid and vapour (two rows each, the liquid first) for temperatures
    T=(start, stop) in deg C or pressures P=(start, stop) in Pa; give exactly one."""
    if (T is None) == (P is None):
        raise TypeError("saturation_table() takes exactly one of T=(start, stop) and "
                        "P=(start, stop)")
    if T is not None:
        return _series_of("saturation_by_temperature", 0.0, "T", T, step, count, equation)
    return _series_of("saturation_by_pressure", 0.0, "P", P, step, count, equation)
