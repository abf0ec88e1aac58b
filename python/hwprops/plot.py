"""Property charts of heavy water: pressure-enthalpy, temperature-entropy and pressure-temperature,
drawn with matplotlib from the library's own equation (its saturation dome and critical point, not
a separate correlation).

    >>> from hwprops import plot
    >>> chart = plot.ph()                       # isotherms, isentropes, lines of constant quality
    >>> chart.state(hwprops.state(P=1e7, T=300.0), label="inlet")
    >>> chart.process([hwprops.state(P=p, s=6000.0) for p in (1e7, 1e6, 1e5)])
    >>> chart.save("ph.png")

Chart axes use the units customary on charts: pressure in MPa (logarithmic), enthalpy in kJ/kg,
entropy in kJ/(kg K), temperature in deg C. The functions take their line values in the library's
units (Pa, deg C, J/(kg K), m3/kg), like every other call of the package, and equation= like
them: "library" (the default), "iapws2017", or "iapws95" (ordinary water, titled so), the dome,
the critical point and every line from that equation.
"""

import math

import numpy as np

import hwprops

__all__ = ["Chart", "ph", "ts", "pt", "dome"]

# Lines drawn when the caller names none: a spread over the library's range.
DEFAULT_ISOTHERMS = (25.0, 100.0, 150.0, 200.0, 250.0, 300.0, 350.0, 400.0, 500.0, 600.0, 800.0)
DEFAULT_ISENTROPES = (2000.0, 3000.0, 4000.0, 5000.0, 6000.0, 7000.0, 8000.0)
DEFAULT_ISOBARS = (1.0e3, 1.0e4, 1.0e5, 1.0e6, 5.0e6, 1.0e7, 2.5e7, 5.0e7, 1.0e8)
DEFAULT_ISOCHORES = (0.001, 0.003, 0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0)
# The pressure-temperature chart also crosses the compressed liquid, whose volumes lie between
# 0.00087 m3/kg (25 deg C, 100 MPa) and the saturated liquid's: without these lines that region
# of the chart would be empty.
DEFAULT_PT_ISOCHORES = (0.0009, 0.00095, 0.001, 0.0011, 0.0013, 0.002, 0.003, 0.01, 0.03, 0.1,
                        0.3, 1.0, 3.0, 10.0)
DEFAULT_QUALITIES = (0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9)

_POINTS = 240  # points per line

_STYLE = {
    "saturation": dict(color="black", linewidth=1.6, zorder=4),
    "critical_point": dict(color="black", marker="o", markersize=5, linestyle="none", zorder=5),
    "triple_point": dict(color="black", marker="s", markersize=4, linestyle="none", zorder=5),
    "isotherm": dict(color="tab:red", linewidth=0.8),
    "isobar": dict(color="tab:blue", linewidth=0.8),
    "isentrope": dict(color="tab:green", linewidth=0.8),
    "isochore": dict(color="tab:purple", linewidth=0.8, linestyle="--"),
    "quality": dict(color="grey", linewidth=0.6, linestyle=":"),
    "state": dict(color="tab:orange", marker="o", markersize=6, linestyle="none", zorder=6),
    "process": dict(color="tab:orange", marker=".", linewidth=2.0, zorder=6),
}

# (x, y) of a state in chart units, from the library's property names.
_AXES = {
    "ph": (("enthalpy", 1e-3, "specific enthalpy h [kJ/kg]"),
           ("pressure", 1e-6, "pressure P [MPa]")),
    "ts": (("entropy", 1e-3, "specific entropy s [kJ/(kg K)]"),
           ("temperature", 1.0, "temperature T [deg C]")),
    "pt": (("temperature", 1.0, "temperature T [deg C]"),
           ("pressure", 1e-6, "pressure P [MPa]")),
}
_TITLES = {"ph": "Heavy water: pressure-enthalpy", "ts": "Heavy water: temperature-entropy",
           "pt": "Heavy water: pressure-temperature"}


# The title names the substance and, beside the library's own equation, the formulation.
def _title(kind, equation):
    if equation == "iapws95":
        return _TITLES[kind].replace("Heavy water", "Ordinary water") + " (IAPWS-95)"
    return _TITLES[kind] + ("" if equation == "library" else " (IAPWS-2017)")


def dome(points=_POINTS, equation="library"):
    """The equation's saturation line from the triple point to its critical point, as Arrays of
    the saturation values (t deg C, p Pa, v_/h_/s_/u_liquid and _vapour), with the temperatures
    crowded towards the critical point, where the dome closes fast."""
    t_c = hwprops.critical_point(equation)[0]
    t_3 = hwprops.TRIPLE_POINT_TEMPERATURE
    u = np.linspace(0.0, 1.0, points)
    t = t_3 + (t_c - t_3) * (1.0 - (1.0 - u) ** 3)
    sat = hwprops.saturation(T=t, equation=equation)
    keep = sat.status == hwprops.SaturationStatus.ok
    return hwprops.Arrays({k: a[keep] for k, a in sat.items()})


def _critical_state(equation):
    t, v, _ = hwprops.critical_point(equation)
    return hwprops.at(t, v, equation=equation)


def _finite(x, y):
    x, y = np.asarray(x, float), np.asarray(y, float)
    keep = np.isfinite(x) & np.isfinite(y)
    return x[keep], y[keep]


class Chart:
    """One property chart on a matplotlib Axes. kind: 'ph', 'ts' or 'pt'. lines maps each kind
    of line ('saturation', 'isotherm', 'isobar', 'isentrope', 'isochore', 'quality', 'state',
    'process', 'critical_point', 'triple_point') to the matplotlib lines drawn; every line also
    carries its kind as its gid."""

    def __init__(self, kind, ax=None, equation="library"):
        if kind not in _AXES:
            raise ValueError(f"chart kind {kind!r}: one of ph, ts, pt")
        hwprops.critical_point(equation)  # refuses an unknown equation before anything is drawn
        if ax is None:
            import matplotlib.pyplot as plt
            _, ax = plt.subplots(figsize=(9, 6.5), layout="constrained")
        self.kind = kind
        self.ax = ax
        self.figure = ax.figure
        self.lines = {}
        self.equation = equation
        self._labels = []  # (text, line's x, y, the indices inside the axes, preferred place)
        (_, _, xlabel), (_, _, ylabel) = _AXES[kind]
        ax.set_xlabel(xlabel)
        ax.set_ylabel(ylabel)
        ax.set_title(_title(kind, equation))
        if kind in ("ph", "pt"):
            ax.set_yscale("log")
        ax.grid(True, which="major", linewidth=0.3, alpha=0.5)

    def xy(self, states):
        """Chart coordinates of a Result, an Arrays / dict of arrays, or a sequence of Results."""
        (xname, xscale, _), (yname, yscale, _) = _AXES[self.kind]
        if isinstance(states, dict):
            x, y = states[xname], states[yname]
        elif hasattr(states, xname):
            x, y = getattr(states, xname), getattr(states, yname)
        else:
            x = [getattr(s, xname) for s in states]
            y = [getattr(s, yname) for s in states]
        return np.asarray(x, float) * xscale, np.asarray(y, float) * yscale

    def _line(self, kind, x, y, label=None, **style):
        x, y = _finite(x, y)
        line, = self.ax.plot(x, y, **{**_STYLE[kind], **style})
        line.set_gid(kind)
        if label is not None:
            line.set_label(label)
        self.lines.setdefault(kind, []).append(line)
        return line

    def state(self, state, label=None, **style):
        """Marks one state (a Result) on the chart; label names it in the legend."""
        x, y = self.xy(state)
        line = self._line("state", np.atleast_1d(x), np.atleast_1d(y), label, **style)
        if label is not None:
            self.ax.legend(loc="best", fontsize=8)
        self._clear_labels()
        return line

    def process(self, states, label=None, **style):
        """Draws a process: a sequence of Results (or Arrays along the path) joined in order."""
        x, y = self.xy(states)
        line = self._line("process", np.atleast_1d(x), np.atleast_1d(y), label, **style)
        if label is not None:
            self.ax.legend(loc="best", fontsize=8)
        self._clear_labels()
        return line

    def save(self, path, **options):
        """Writes the chart to a file (the format from its extension, e.g. .png, .svg, .pdf)."""
        self.figure.savefig(path, **{"dpi": 120, **options})

    # Inline labels, rotated along each line once the limits are fixed.
    def _label_lines(self, kind, texts, where=0.5, eligible=None):
        """where: the place along the part of each line inside the axes, 0 to 1, one for all
        lines or one for each; eligible(x, y): where on a line a label may go (default:
        anywhere inside the axes)."""
        ax = self.ax
        x0, x1 = ax.get_xlim()
        y0, y1 = ax.get_ylim()
        places = np.broadcast_to(where, (len(texts),))
        for line, text, where in zip(self.lines.get(kind, []), texts, places):
            x, y = line.get_xdata(), line.get_ydata()
            ok = (x > x0) & (x < x1) & (y > y0) & (y < y1)
            if eligible is not None:
                ok &= eligible(x, y)
            inside = np.flatnonzero(ok)
            if inside.size < 3:
                continue
            artist = ax.text(0.0, 0.0, text, rotation_mode="anchor", fontsize=6.5,
                             color=line.get_color(), ha="center", va="center", clip_on=True,
                             bbox=dict(facecolor="white", edgecolor="none", pad=0.3, alpha=0.8))
            artist.set_gid(kind + "_label")
            label = (artist, x, y, inside, where)
            self._labels.append(label)
            self._place(label, where)

    def _place(self, label, where):
        artist, x, y, inside, _ = label
        i = inside[int(round(where * (inside.size - 1)))]
        j = min(i + 1, len(x) - 1)
        i = max(j - 2, 0) if j == i else i
        (px, py), (qx, qy) = self.ax.transData.transform([(x[i], y[i]), (x[j], y[j])])
        angle = math.degrees(math.atan2(qy - py, qx - px))
        if angle > 90:
            angle -= 180
        elif angle < -90:
            angle += 180
        artist.set_position((x[i], y[i]))
        artist.set_rotation(angle)

    # Places along a line tried for its label, nearest the preferred one first.
    _PLACES = np.arange(0.04, 0.97, 0.04)

    def _clear_labels(self):
        """Moves every line label that covers a marked state or a point of a process along its
        line to the nearest place clear of them all."""
        points = [np.column_stack([line.get_xdata(), line.get_ydata()])
                  for kind in ("state", "process") for line in self.lines.get(kind, [])]
        if not points or not self._labels:
            return
        self.figure.draw_without_rendering()  # the layout fixed: the pixels are the file's
        marks = self.ax.transData.transform(np.concatenate(points))
        margin = 6.0 * self.figure.dpi / 72.0  # a marker's radius and a little air, in pixels

        def covers(artist):
            box = artist.get_window_extent().padded(margin)
            return bool(np.any((marks[:, 0] >= box.x0) & (marks[:, 0] <= box.x1)
                               & (marks[:, 1] >= box.y0) & (marks[:, 1] <= box.y1)))

        for label in self._labels:
            artist, where = label[0], label[4]
            if not covers(artist):
                continue
            for place in sorted(self._PLACES, key=lambda f: abs(f - where)):
                self._place(label, place)
                if not covers(artist):
                    break
            else:
                # No clear place on the line: no label rather than a hidden mark.
                self._place(label, where)
                artist.set_visible(False)

    def _dome(self, sat):
        c = _critical_state(self.equation)
        (xname, xs, _), (yname, ys, _) = _AXES[self.kind]
        if self.kind == "pt":
            self._line("saturation", sat.t, sat.p * 1e-6, label="saturation")
            self._line("triple_point", sat.t[:1], sat.p[:1] * 1e-6)
        else:
            side = {"enthalpy": "h", "entropy": "s"}[xname]
            x = np.concatenate([sat[side + "_liquid"], [getattr(c, xname)],
                                sat[side + "_vapour"][::-1]]) * xs
            y_sat = sat.p if yname == "pressure" else sat.t
            y = np.concatenate([y_sat, [getattr(c, yname)], y_sat[::-1]]) * ys
            self._line("saturation", x, y, label="saturation")
        self._line("critical_point", [getattr(c, xname) * xs], [getattr(c, yname) * ys],
                   label="critical point")

    def _qualities(self, sat, qualities):
        (xname, xs, _), (yname, ys, _) = _AXES[self.kind]
        side = {"enthalpy": "h", "entropy": "s"}[xname]
        y = (sat.p if yname == "pressure" else sat.t) * ys
        for q in qualities:
            x = (sat[side + "_liquid"] + q * (sat[side + "_vapour"] - sat[side + "_liquid"])) * xs
            self._line("quality", x, y)
        self._label_lines("quality", [f"x={q:g}" for q in qualities], where=0.25)


def ph(isotherms=DEFAULT_ISOTHERMS, isentropes=DEFAULT_ISENTROPES, qualities=DEFAULT_QUALITIES,
       p_range=(1.0e3, 1.0e8), h_range=(0.0, 4.2e6), ax=None, equation="library"):
    """The pressure-enthalpy chart: saturation dome and critical point, isotherms (deg C),
    isentropes (J/(kg K)) and lines of constant quality; pressure (Pa) on a log axis. p_range in
    Pa, h_range in J/kg; equation: "library", "iapws2017" or "iapws95". Returns a Chart."""
    chart = Chart("ph", ax, equation)
    ax = chart.ax
    sat = dome(equation=equation)
    t_c = hwprops.critical_point(equation)[0]
    p = np.geomspace(p_range[0], p_range[1], _POINTS)
    for t in isotherms:
        r = hwprops.solve("PT", p, t, equation=equation)
        h, pp = r.enthalpy, p
        if t < t_c:
            s = hwprops.saturation(T=t, equation=equation)
            below, above = p < s.p, p > s.p
            h = np.concatenate([r.enthalpy[below], [s.h_vapour, s.h_liquid], r.enthalpy[above]])
            pp = np.concatenate([p[below], [s.p, s.p], p[above]])
        chart._line("isotherm", h * 1e-3, pp * 1e-6)
    for s_value in isentropes:
        r = hwprops.solve("Ps", p, s_value, equation=equation)
        chart._line("isentrope", r.enthalpy * 1e-3, p * 1e-6)
    chart._dome(sat)
    ax.set_xlim(h_range[0] * 1e-3, h_range[1] * 1e-3)
    ax.set_ylim(p_range[0] * 1e-6, p_range[1] * 1e-6)
    chart._qualities(sat, qualities)
    chart._label_lines("isotherm", [f"{t:g} °C" for t in isotherms], where=0.8)
    chart._label_lines("isentrope", [f"s={s / 1e3:g} kJ/(kg K)" for s in isentropes], where=0.35)
    return chart


def _isochore(v, t, equation="library"):
    """(s, p) along the isochore v (m3/kg) over the temperatures t (deg C): the single phase
    from at(t, v) outside the dome, the equilibrium mixture at the saturation pressure inside."""
    a = hwprops.at(t, np.full_like(t, v), equation=equation)
    s, p = a.entropy.copy(), a.pressure.copy()
    sat = hwprops.saturation(T=t, equation=equation)
    inside = (sat.status == hwprops.SaturationStatus.ok) & (sat.v_liquid < v) & (v < sat.v_vapour)
    x = (v - sat.v_liquid[inside]) / (sat.v_vapour[inside] - sat.v_liquid[inside])
    s[inside] = sat.s_liquid[inside] + x * (sat.s_vapour[inside] - sat.s_liquid[inside])
    p[inside] = sat.p[inside]
    bad = a.unstable & ~inside
    s[bad] = np.nan
    p[bad] = np.nan
    return s, p


def ts(isobars=DEFAULT_ISOBARS, isochores=DEFAULT_ISOCHORES, qualities=DEFAULT_QUALITIES,
       t_range=(0.0, 800.0), s_range=(0.0, 1.0e4), ax=None, equation="library"):
    """The temperature-entropy chart: saturation dome and critical point, isobars (Pa), isochores
    (m3/kg) and lines of constant quality. t_range in deg C, s_range in J/(kg K); equation:
    "library", "iapws2017" or "iapws95". Returns a Chart."""
    chart = Chart("ts", ax, equation)
    ax = chart.ax
    sat = dome(equation=equation)
    p_c = hwprops.critical_point(equation)[2]
    t = np.linspace(hwprops.TRIPLE_POINT_TEMPERATURE, hwprops.MAX_TEMPERATURE, _POINTS)
    for p in isobars:
        r = hwprops.solve("PT", p, t, equation=equation)
        s_line, t_line = r.entropy, t
        if p < p_c:
            s = hwprops.saturation(P=p, equation=equation)
            below, above = t < s.t, t > s.t
            s_line = np.concatenate([r.entropy[below], [s.s_liquid, s.s_vapour], r.entropy[above]])
            t_line = np.concatenate([t[below], [s.t, s.t], t[above]])
        chart._line("isobar", s_line * 1e-3, t_line)
    for v in isochores:
        s_line, _ = _isochore(v, t, equation)
        chart._line("isochore", s_line * 1e-3, t)
    chart._dome(sat)
    ax.set_xlim(s_range[0] * 1e-3, s_range[1] * 1e-3)
    ax.set_ylim(*t_range)
    chart._qualities(sat, qualities)
    chart._label_lines("isobar", [f"{p / 1e6:g} MPa" for p in isobars], where=0.85)
    chart._label_lines("isochore", [f"v={v:g} m3/kg" for v in isochores], where=0.6)
    return chart


def pt(isochores=DEFAULT_PT_ISOCHORES, t_range=(0.0, 800.0), p_range=(1.0e2, 1.0e8), ax=None,
       equation="library"):
    """The pressure-temperature chart: the saturation line from the triple point to the critical
    point and isochores (m3/kg, the saturation pressure where they cross the dome), the liquid's
    among them; pressure on a log axis. t_range in deg C, p_range in Pa; equation: "library",
    "iapws2017" or "iapws95". Returns a Chart."""
    chart = Chart("pt", ax, equation)
    ax = chart.ax
    t = np.linspace(hwprops.TRIPLE_POINT_TEMPERATURE, hwprops.MAX_TEMPERATURE, _POINTS)
    for v in isochores:
        _, p = _isochore(v, t, equation)
        chart._line("isochore", t, p * 1e-6)
    chart._dome(dome(equation=equation))
    ax.set_xlim(*t_range)
    ax.set_ylim(p_range[0] * 1e-6, p_range[1] * 1e-6)
    # Labels on the single phase only, not where an isochore runs along the saturation line;
    # the dense isochores rise steeply to the top of the chart and are labelled halfway up.
    v_c = hwprops.critical_point(equation)[1]

    def off_the_line(t, p):
        return ~np.isclose(p, hwprops.saturation(T=t, equation=equation).p * 1e-6, rtol=1e-9)

    chart._label_lines("isochore", [f"v={v:g} m3/kg" for v in isochores],
                       where=[0.2 if v < v_c else 0.8 for v in isochores], eligible=off_the_line)
    return chart
