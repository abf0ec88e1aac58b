"""The calculations behind the browser page (python3 -m hwprops serve): a query of text fields in,
a table of text out, every value in the units and significant digits the query chose.

The page and its CSV download both render the one Table computed here, so the file holds exactly
the strings the page shows. Fields are checked one by one; each fault is reported under the
field's own name, so the page can show it beside that field.
"""

import math
import types

import numpy as np

import hwprops

#: The longest series a request may ask for (before the saturated rows are inserted): enough
#: for a fine table, few enough to answer within a fraction of a second.
MAX_ROWS = 1000
#: The largest number of significant digits: beyond 17 a double has no more to show.
MAX_DIGITS = 17

# Units per quantity: (name shown, factor, offset) with display = library value / factor - offset
# for temperatures (deg C to K adds 273.15) and display = value / factor otherwise.
UNITS = {
    "ut": {"C": ("deg C", 1.0, 0.0), "K": ("K", 1.0, -273.15)},
    "up": {"Pa": ("Pa", 1.0, 0.0), "kPa": ("kPa", 1e3, 0.0), "MPa": ("MPa", 1e6, 0.0),
           "bar": ("bar", 1e5, 0.0)},
    # The density choice also picks the column: kg/m3 shows the density, m3/kg the specific
    # volume (the two are reciprocal, one of them is enough).
    "ud": {"kg/m3": ("kg/m3", 1.0, 0.0), "m3/kg": ("m3/kg", 1.0, 0.0)},
    "ue": {"kJ/kg": ("kJ/kg", 1e3, 0.0), "J/kg": ("J/kg", 1.0, 0.0)},
}
UNIT_DEFAULTS = {"ut": "C", "up": "MPa", "ud": "kg/m3", "ue": "kJ/kg"}

KINDS = {
    "isobar": "isobar (T range at fixed P)",
    "isotherm": "isotherm (P range at fixed T)",
    "isochore": "isochore (T range at fixed density or volume)",
    "sat_t": "saturation line by temperature",
    "sat_p": "saturation line by pressure",
}
# The quantity of a series' fixed value and of its range.
_KIND_QUANTITIES = {"isobar": ("P", "T"), "isotherm": ("T", "P"), "isochore": ("D", "T"),
                    "sat_t": (None, "T"), "sat_p": (None, "P")}

# The pairs of given values by their letters; Tv is the state at a temperature and volume (at()).
PAIRS = ("PT", "Ph", "Ps", "Pu", "Pv", "Px", "Th", "Ts", "Tu", "Tx", "Tv", "hv", "uv", "vs", "hs")

# The fields a query may carry and their defaults: the page opens on an isobar at one
# atmosphere from 20 to 200 deg C.
DEFAULTS = {
    "mode": "series", "equation": "library",
    "pair": "PT", "a": "0.101325", "b": "25", "phase": "automatic",
    "kind": "isobar", "fixed": "0.101325", "start": "20", "stop": "200", "step": "10",
    "digits": "6", "x": "", "y": "",
    **UNIT_DEFAULTS,
}

# Columns: (key, label, quantity, library name). Quantities: T, P, D (density or volume), E
# (energy per mass), S (energy per mass and kelvin), or a fixed unit of the library.
_MAIN = [
    ("T", "T", "T", "temperature"),
    ("P", "P", "P", "pressure"),
    ("D", None, "D", None),
    ("h", "h", "E", "enthalpy"),
    ("u", "u", "E", "internal_energy"),
    ("s", "s", "S", "entropy"),
    ("cp", "cp", "S", "cp"),
    ("cv", "cv", "S", "cv"),
    ("w", "w", "m/s", "speed_of_sound"),
    ("x", "x", "1", "quality"),
    ("eta", "viscosity", "Pa s", "viscosity"),
    ("lambda", "conductivity", "W/(m K)", "thermal_conductivity"),
    ("Pr", "Pr", "1", "prandtl"),
]
# A single state shows every property: the main ones, the rest in the library's units.
_MORE = [
    ("f", "Helmholtz energy", "E", "helmholtz_energy"),
    ("nu", "kinematic viscosity", "m2/s", "kinematic_viscosity"),
    ("a", "thermal diffusivity", "m2/s", "thermal_diffusivity"),
    ("mu_jt", "Joule-Thomson", "K/Pa", "joule_thomson"),
    ("kappa", "isentropic expansion", "1", "isentropic_expansion"),
] + [(name, name, hwprops.UNITS[name], name) for name in hwprops.PROPERTIES
     if name.startswith(("dv_", "dp_", "ds_", "dh_"))]

_LETTER_QUANTITY = {"P": "P", "T": "T", "h": "E", "u": "E", "s": "S", "v": "D", "x": "1"}
_LETTER_NAMES = {"P": "pressure", "T": "temperature", "h": "enthalpy", "u": "internal energy",
                 "s": "entropy", "v": "density or volume", "x": "quality"}


class Table:
    """What the page shows: header cells (labels with units), rows of cells (text), the
    numbers behind them for the charts (per column key, in the chosen units), a message about
    the result as a whole, and the faults of the query by field."""

    def __init__(self):
        self.header = []
        self.rows = []
        self.points = []         # per state: {key: float in display units, "label": str}
        self.message = ""
        self.errors = {}
        self.query = {}
        self.transposed = False  # a single state: one row per property
        self.columns = []        # (key, label, unit) of the numeric columns

    def csv(self):
        def cell(text):
            return '"' + text.replace('"', '""') + '"' if any(c in text for c in ',"\n') else text
        return "".join(",".join(cell(c) for c in line) + "\r\n"
                       for line in [self.header] + self.rows)


class Units:
    def __init__(self, query):
        self.choice = {k: query[k] for k in UNITS}

    def name(self, quantity):
        if quantity == "T":
            return UNITS["ut"][self.choice["ut"]][0]
        if quantity == "P":
            return UNITS["up"][self.choice["up"]][0]
        if quantity == "D":
            return self.choice["ud"]
        if quantity == "E":
            return UNITS["ue"][self.choice["ue"]][0]
        if quantity == "S":
            return UNITS["ue"][self.choice["ue"]][0].replace("/kg", "/(kg K)")
        return "-" if quantity == "1" else quantity

    def _factor(self, quantity):
        if quantity == "T":
            _, f, off = UNITS["ut"][self.choice["ut"]]
            return f, off
        if quantity == "P":
            return UNITS["up"][self.choice["up"]][1], 0.0
        if quantity in ("E", "S"):
            return UNITS["ue"][self.choice["ue"]][1], 0.0
        return 1.0, 0.0

    def show(self, quantity, value):
        """A library value (deg C, Pa, m3/kg for D, J/kg, J/(kg K)) in the chosen unit."""
        if quantity == "D":
            return value if self.choice["ud"] == "m3/kg" else 1.0 / value
        f, off = self._factor(quantity)
        return value / f - off

    def given(self, quantity, value):
        """A value given in the chosen unit, in the library's (for D: the specific volume)."""
        if quantity == "D":
            return value if self.choice["ud"] == "m3/kg" else 1.0 / value
        f, off = self._factor(quantity)
        return (value + off) * f

    def density_label(self):
        return "v" if self.choice["ud"] == "m3/kg" else "rho"


def fmt(value, digits):
    """value to the given significant digits; NaN (no value) as an empty cell."""
    if value is None or not math.isfinite(value):
        return ""
    text = f"{value:.{digits}g}"
    return "0" if text == "-0" else text


def parse(params):
    """The query (a dict of lists, as urllib.parse.parse_qs gives it) to a dict of fields.
    Raises ValueError for a malformed query: an unknown or repeated field."""
    query = dict(DEFAULTS)
    for name, values in params.items():
        if name not in DEFAULTS:
            raise ValueError(f"unknown field {name!r}")
        if len(values) != 1:
            raise ValueError(f"field {name!r} given {len(values)} times")
        query[name] = values[0]
    return query


def _choice(query, errors, name, allowed):
    if query[name] not in allowed:
        errors[name] = f"not one of {', '.join(allowed)}"
        query[name] = DEFAULTS[name]


def _number(query, errors, name):
    text = query[name].strip()
    if not text:
        errors[name] = "a number is needed here"
        return None
    try:
        value = float(text)
    except ValueError:
        errors[name] = f"not a number: {text!r}"
        return None
    if not math.isfinite(value):
        errors[name] = "the number must be finite"
        return None
    return value


# The range of given temperatures (deg C) and pressures (Pa) by equation: the library's own, and
# the 2017 formulation's (from its lowest sublimation temperature to 825 K, up to 1200 MPa;
# within that the library itself tells a solid from a fluid state).
_RANGES = {"library": (hwprops.MIN_TEMPERATURE, hwprops.MAX_TEMPERATURE, hwprops.MAX_PRESSURE),
           "iapws2017": (-63.15, 551.85, 1.2e9)}


def _check(units, quantity, value, equation):
    """The reason a given value (library units) is outside what any state can have, or None."""
    t_lo, t_hi, p_hi = _RANGES[equation]
    if quantity == "T" and not t_lo <= value <= t_hi:
        lo, hi = (units.show("T", t) for t in (t_lo, t_hi))
        return f"outside the range {lo:g} to {hi:g} {units.name('T')}"
    if quantity == "P" and not 0.0 < value <= p_hi:
        return (f"outside the range 0 to {units.show('P', p_hi):g} "
                f"{units.name('P')} (above 0)")
    if quantity == "D" and not value > 0.0:
        return "must be above 0"
    if quantity == "1" and not 0.0 <= value <= 1.0:
        return "a quality is between 0 and 1"
    return None


def _check_saturation(units, kind, value, equation):
    """The reason a temperature or pressure is off the saturation line, or None."""
    tc, _, pc = hwprops.critical_point(equation)
    if kind == "sat_t" and value > tc:
        return f"above the critical temperature {units.show('T', tc):.6g} {units.name('T')}"
    if kind == "sat_p" and value > pc:
        return f"above the critical pressure {units.show('P', pc):.6g} {units.name('P')}"
    try:
        hwprops.saturation(**{"T" if kind == "sat_t" else "P": value}, equation=equation)
    except hwprops.Error as e:  # in the unit chosen, not the library's: say only where it is
        return "off the saturation line: " + e.status.name.replace("_", " ")
    return None


def _phase_of(row, critical):
    status = row["status"]
    if status == "two_phase":
        return "two-phase"
    if status != "ok":
        return "no state: " + status.replace("_", " ")
    if row.get("unstable"):
        return "unstable"
    if row["temperature"] >= critical[0]:
        phase = "supercritical"
    else:
        phase = "liquid" if row["volume"] < critical[1] else "vapour"
    return phase + (" (metastable)" if row.get("metastable") else "")


_NAMES = [name for _, _, _, name in _MAIN + _MORE if name] + ["volume", "density"]


def _rows_of_arrays(arrays, status_enum=hwprops.Status):
    rows = []
    if "status" not in arrays:  # at(): a state wherever the values define one
        arrays = dict(arrays, status=np.where(np.isfinite(arrays["pressure"]), 0,
                                              int(hwprops.Status.invalid_input)))
    for i in range(len(arrays["status"])):
        row = {name: float(arrays[name][i]) for name in _NAMES if name in arrays}
        row["status"] = status_enum(int(arrays["status"][i])).name
        row["unstable"] = bool(arrays["unstable"][i]) if "unstable" in arrays else False
        row["metastable"] = bool(arrays["metastable"][i]) if "metastable" in arrays else False
        row["label"] = ""
        rows.append(row)
    return rows


def _row_of_result(result, label):
    row = {name: float(getattr(result, name)) for name in _NAMES}
    row.update(status=result.status.name, unstable=bool(result.unstable),
               metastable=bool(result.metastable), label=label)
    return row


def _saturated(sat, equation):
    """The saturated liquid and vapour of a Saturation (or any object with its attributes) as
    full states: the line's own temperature, pressure, volumes, energies and entropies, and the
    rest (heat capacities, speed of sound, transport) of the state at that temperature and
    volume. The line's values, not those at() computes back: a liquid's pressure from its
    volume is sensitive enough to move in the eighth digit at low pressure."""
    out = []
    for side, label, x in (("liquid", "saturated liquid", 0.0),
                           ("vapour", "saturated vapour", 1.0)):
        v = float(getattr(sat, "v_" + side))
        row = _row_of_result(hwprops.at(float(sat.t), v, transport=True, equation=equation),
                             label)
        row.update(temperature=float(sat.t), pressure=float(sat.p), volume=v, density=1.0 / v,
                   enthalpy=float(getattr(sat, "h_" + side)),
                   entropy=float(getattr(sat, "s_" + side)),
                   internal_energy=float(getattr(sat, "u_" + side)),
                   quality=x, status="ok", metastable=False)
        out.append(row)
    return out


def _count(start, stop, step):
    """The rows of start, start+step, ... up to stop (included when on the grid, to a rounding
    of the step), stepping towards stop whatever the step's sign: its size is what is meant."""
    steps = abs(stop - start) / abs(step)  # inf for a step below a double's range
    if not steps < MAX_ROWS:
        return steps + 1
    return int(math.floor(steps * (1 + 1e-12) + 1e-9)) + 1


def _insert(rows, extra, key, ascending):
    """The saturated rows placed where the series crosses the line (by the value of key)."""
    at = extra[0][key]
    i = 0
    while i < len(rows) and (math.isnan(rows[i][key]) or
                             (rows[i][key] < at if ascending else rows[i][key] > at)):
        i += 1
    # Along the series the state meets the line from one side and leaves it on the other.
    return rows[:i] + extra + rows[i:]


def _series(q, units, values, errors):
    kind, eq = q["kind"], q["equation"]
    n = _count(values["start"], values["stop"], values["step"])
    if n > MAX_ROWS:
        count = f"{n:,.0f} rows" if n < 1e15 else "far too many rows"
        errors["step"] = (f"{count}; at most {MAX_ROWS}: take a larger step or a shorter range")
        return None
    sign = 1.0 if values["stop"] >= values["start"] else -1.0
    g = values["start"] + sign * abs(values["step"]) * np.arange(n)
    crit = hwprops.critical_point(eq)
    if kind == "isobar":
        p = values["fixed"]
        rows = _rows_of_arrays(hwprops.solve("PT", p, g, transport=True, equation=eq, threads=1))
        if p < crit[2]:
            try:
                sat = hwprops.saturation(P=p, equation=eq)
            except hwprops.Error:
                sat = None
            if sat is not None and min(g) <= sat.t <= max(g):
                extra = _saturated(sat, eq)
                if g[-1] < g[0]:
                    extra.reverse()
                rows = _insert(rows, extra, "temperature", g[-1] >= g[0])
        return rows
    if kind == "isotherm":
        t = values["fixed"]
        rows = _rows_of_arrays(hwprops.solve("PT", g, t, transport=True, equation=eq, threads=1))
        if t < crit[0]:
            try:
                sat = hwprops.saturation(T=t, equation=eq)
            except hwprops.Error:
                sat = None
            if sat is not None and min(g) <= sat.p <= max(g):
                extra = _saturated(sat, eq)
                if g[-1] >= g[0]:
                    extra.reverse()  # rising pressure: the vapour condenses to the liquid
                rows = _insert(rows, extra, "pressure", g[-1] >= g[0])
        return rows
    if kind == "isochore":
        return _isochore(g, values["fixed"], eq)
    by_p = kind == "sat_p"
    sat = hwprops.saturation(**({"P": g} if by_p else {"T": g}), equation=eq, threads=1)
    rows = []
    for i in range(n):
        if sat["status"][i] != hwprops.SaturationStatus.ok:
            rows.append({"status": hwprops.SaturationStatus(int(sat["status"][i])).name,
                         "label": "", "temperature": g[i] if not by_p else math.nan,
                         "pressure": g[i] if by_p else math.nan})
            continue
        rows.extend(_saturated(types.SimpleNamespace(**{k: a[i] for k, a in sat.items()}), eq))
    return rows


def _isochore(g, v, eq):
    """States along the volume v: at() outside the saturation dome, the two-phase mixture of
    that volume inside it (at() there would give a metastable or unstable state, not the one a
    vessel of that volume holds), and the saturated state of volume v where the line is met."""
    rows = _rows_of_arrays(hwprops.at(g, v, transport=True, equation=eq, threads=1))
    sat = hwprops.saturation(T=g, equation=eq, threads=1)
    inside = (sat["status"] == 0) & (sat["v_liquid"] < v) & (v < sat["v_vapour"])
    if inside.any():
        x = (v - sat["v_liquid"][inside]) / (sat["v_vapour"][inside] - sat["v_liquid"][inside])
        mix = _rows_of_arrays(hwprops.solve("Tx", g[inside], x, transport=True, equation=eq,
                                            threads=1))
        for i, row in zip(np.flatnonzero(inside), mix):
            row["label"] = "mixture"
            rows[i] = row
    # The crossings: where v_liquid(T) or v_vapour(T) equals v between two grid values.
    lo, hi = float(min(g)), float(max(g))
    for side in ("v_liquid", "v_vapour"):
        for t in _crossings(lo, hi, v, side, eq):
            row = _row_of_result(hwprops.at(t, v, transport=True, equation=eq),
                                 "saturated " + side[2:])
            row["quality"] = 0.0 if side == "v_liquid" else 1.0
            rows = _insert(rows, [row], "temperature", g[-1] >= g[0])
    return rows


def _crossings(lo, hi, v, side, eq):
    """The temperatures in [lo, hi] where the saturated volume of one side equals v: a scan of
    the line (the liquid's volume is not monotonic near the triple point), then bisection."""
    tc = hwprops.critical_point(eq)[0]
    hi = min(hi, tc)
    if hi <= lo:
        return []
    t = np.linspace(lo, hi, 400)
    sat = hwprops.saturation(T=t, equation=eq, threads=1)
    d = sat[side] - v
    found = []
    for i in range(len(t) - 1):
        if not (np.isfinite(d[i]) and np.isfinite(d[i + 1])) or d[i] * d[i + 1] > 0 or d[i] == 0:
            continue
        a, b, da = t[i], t[i + 1], d[i]
        for _ in range(60):
            m = 0.5 * (a + b)
            dm = getattr(hwprops.saturation(T=m, equation=eq), side) - v
            if (dm > 0) == (da > 0):
                a, da = m, dm
            else:
                b = m
        found.append(0.5 * (a + b))
    return found


def _single(q, units, values):
    a, b = q["pair"][0], q["pair"][1]
    given = {a: values["a"], b: values["b"]}
    eq = q["equation"]
    if set(q["pair"]) == {"T", "v"}:
        result = hwprops.at(given["T"], given["v"], transport=True, equation=eq)
    else:
        result = hwprops.state(**given, phase=q["phase"], transport=True, equation=eq)
    rows = [_row_of_result(result, "mixture" if result.status.name == "two_phase" else "state")]
    if result.status.name == "two_phase":
        rows.extend(_saturated(result.saturation, eq))
    return rows


def compute(query):
    """The Table of a parsed query (see parse)."""
    table = Table()
    q = dict(query)
    table.query = q
    errors = table.errors
    _choice(q, errors, "mode", ("state", "series"))
    _choice(q, errors, "equation", ("library", "iapws2017"))
    for name, allowed in UNITS.items():
        _choice(q, errors, name, tuple(allowed))
    units = Units(q)
    try:
        digits = int(q["digits"].strip())
        if not 1 <= digits <= MAX_DIGITS:
            raise ValueError
    except ValueError:
        errors["digits"] = f"a whole number from 1 to {MAX_DIGITS}"
        digits = int(DEFAULTS["digits"])
    values = {}
    if q["mode"] == "state":
        _choice(q, errors, "pair", PAIRS)
        _choice(q, errors, "phase", ("automatic", "liquid", "vapour"))
        for field, letter in (("a", q["pair"][0]), ("b", q["pair"][1])):
            value = _number(q, errors, field)
            if value is None:
                continue
            quantity = _LETTER_QUANTITY[letter]
            if quantity == "D" and value <= 0:
                errors[field] = "must be above 0"
                continue
            values[field] = units.given(quantity, value)
            reason = _check(units, quantity, values[field], q["equation"])
            if reason:
                errors[field] = reason
    else:
        _choice(q, errors, "kind", tuple(KINDS))
        fixed_q, range_q = _KIND_QUANTITIES[q["kind"]]
        for field in ("fixed", "start", "stop", "step") if fixed_q else ("start", "stop", "step"):
            value = _number(q, errors, field)
            if value is None:
                continue
            quantity = fixed_q if field == "fixed" else range_q
            if field == "step":
                if value == 0:
                    errors[field] = "the step must not be zero"
                else:
                    values[field] = value * units._factor(range_q)[0]
                continue
            if quantity == "D" and value <= 0:
                errors[field] = "must be above 0"
                continue
            values[field] = units.given(quantity, value)
            reason = _check(units, quantity, values[field], q["equation"])
            if not reason and q["kind"] in ("sat_t", "sat_p"):
                reason = _check_saturation(units, q["kind"], values[field], q["equation"])
            if reason:
                errors[field] = reason
    if errors:
        return table
    try:
        rows = _single(q, units, values) if q["mode"] == "state" else _series(q, units, values,
                                                                              errors)
    except hwprops.Error as e:
        table.message = str(e)
        return table
    if rows is None:
        return table
    _fill(table, q, units, digits, rows)
    return table


def _columns(q, units):
    cols = _MAIN + (_MORE if q["mode"] == "state" else [])
    out = []
    for key, label, quantity, name in cols:
        if key == "D":
            if units.choice["ud"] == "m3/kg":
                label, name = "v", "volume"
            else:
                label, name = "rho", "density"
        out.append((key, label, quantity, name))
    return out


def _fill(table, q, units, digits, rows):
    crit = hwprops.critical_point(q["equation"])
    cols = _columns(q, units)
    for row in rows:
        point = {"label": row["label"], "phase": _phase_of(row, crit) if "volume" in row
                 else "no state: " + row["status"].replace("_", " ")}
        for key, _, quantity, name in cols:
            value = row.get(name, math.nan)
            if quantity == "D":
                value = row.get("volume", math.nan)
            point[key] = units.show(quantity, value) if math.isfinite(value) else math.nan
        table.points.append(point)
    heads = [f"{label} [{units.name(quantity)}]" for _, label, quantity, _ in cols]
    if q["mode"] == "state":
        table.transposed = True
        table.header = ["property", "unit"] + [p["label"] for p in table.points]
        for key, label, quantity, _ in cols:
            table.rows.append([label, units.name(quantity)]
                              + [fmt(p[key], digits) for p in table.points])
        table.rows.append(["phase", ""] + [p["phase"] for p in table.points])
    else:
        table.header = ["state"] + heads + ["phase"]
        for p in table.points:
            table.rows.append([p["label"]] + [fmt(p[key], digits) for key, _, _, _ in cols]
                              + [p["phase"]])
    table.columns = [(key, label, units.name(quantity)) for key, label, quantity, _ in cols]
