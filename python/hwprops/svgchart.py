"""Charts as SVG text, drawn on the server for the browser page and the notebook tables.

SVG from the server needs no JavaScript library in the page: the browser draws it, a point's
values are in its <title> (the browser's own tooltip, and the page's small script shows the same
text beside the pointer), and the chart is part of the page a bookmark brings back.
"""

import math
from html import escape

WIDTH, HEIGHT = 560, 360
_LEFT, _RIGHT, _TOP, _BOTTOM = 72, 16, 28, 48


def _nice_ticks(lo, hi, count=6):
    if hi <= lo:
        hi = lo + (abs(lo) or 1.0)
    raw = (hi - lo) / count
    mag = 10 ** math.floor(math.log10(raw))
    step = next(m * mag for m in (1, 2, 2.5, 5, 10) if m * mag >= raw)
    first = math.ceil(lo / step - 1e-9) * step
    ticks = []
    t = first
    while t <= hi + step * 1e-9:
        ticks.append(0.0 if abs(t) < step * 1e-9 else t)
        t += step
    return ticks


def _log_ticks(lo, hi):
    a, b = math.floor(math.log10(lo)), math.ceil(math.log10(hi))
    return [10.0 ** k for k in range(a, b + 1) if lo * 0.999 <= 10.0 ** k <= hi * 1.001]


class _Axis:
    def __init__(self, values, log, start, length, flip):
        finite = [v for v in values if math.isfinite(v) and (v > 0 or not log)]
        lo, hi = (min(finite), max(finite)) if finite else (0.0, 1.0)
        if log:
            lo, hi = (lo / 2, hi * 2) if hi <= lo * 1.0001 else (lo, hi)
            pad = (hi / lo) ** 0.04
            lo, hi = lo / pad, hi * pad
            self.lo, self.hi = math.log10(lo), math.log10(hi)
            self.ticks = _log_ticks(lo, hi)
        else:
            if hi - lo <= 1e-12 * max(abs(lo), abs(hi), 1e-300):
                pad = abs(lo) * 0.05 or 1.0
                lo, hi = lo - pad, hi + pad
            pad = (hi - lo) * 0.04
            lo, hi = lo - pad, hi + pad
            self.lo, self.hi = lo, hi
            self.ticks = _nice_ticks(lo, hi)
        self.log, self.start, self.length, self.flip = log, start, length, flip

    def __call__(self, v):
        if self.log:
            v = math.log10(v) if v > 0 else float("nan")
        f = (v - self.lo) / (self.hi - self.lo)
        return self.start + (1 - f if self.flip else f) * self.length


def _tick_text(t):
    return f"{t:g}"


def chart(series, x_label, y_label, *, log_x=False, log_y=False, title="", chart_id="chart",
          width=WIDTH, height=HEIGHT):
    """An SVG chart of the series: dicts with xs, ys, and optionally name, tips (one text per
    point: drawn as points with that hover text), cls (a CSS class: line colour), line (draw
    the polyline, default True), marker (draw the points, default: when tips are given)."""
    xs = [x for s in series for x in s["xs"]]
    ys = [y for s in series for y in s["ys"]]
    ax = _Axis(xs, log_x, _LEFT, width - _LEFT - _RIGHT, False)
    ay = _Axis(ys, log_y, _TOP, height - _TOP - _BOTTOM, True)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" id="{escape(chart_id)}" class="chart" '
           f'viewBox="0 0 {width} {height}" width="{width}" height="{height}" role="img">',
           f'<title>{escape(title or (y_label + " against " + x_label))}</title>',
           f'<rect x="{_LEFT}" y="{_TOP}" width="{width - _LEFT - _RIGHT}" '
           f'height="{height - _TOP - _BOTTOM}" class="frame"/>']
    if title:
        out.append(f'<text x="{_LEFT}" y="18" class="title">{escape(title)}</text>')
    for t in ax.ticks:
        x = ax(t)
        out.append(f'<line x1="{x:.1f}" y1="{_TOP}" x2="{x:.1f}" y2="{height - _BOTTOM}" '
                   f'class="grid"/><text x="{x:.1f}" y="{height - _BOTTOM + 16}" '
                   f'class="tick" text-anchor="middle">{_tick_text(t)}</text>')
    for t in ay.ticks:
        y = ay(t)
        out.append(f'<line x1="{_LEFT}" y1="{y:.1f}" x2="{width - _RIGHT}" y2="{y:.1f}" '
                   f'class="grid"/><text x="{_LEFT - 6}" y="{y + 4:.1f}" class="tick" '
                   f'text-anchor="end">{_tick_text(t)}</text>')
    out.append(f'<text x="{_LEFT + (width - _LEFT - _RIGHT) / 2:.0f}" y="{height - 10}" '
               f'class="label" text-anchor="middle">{escape(x_label)}</text>')
    out.append(f'<text transform="translate(16 {_TOP + (height - _TOP - _BOTTOM) / 2:.0f}) '
               f'rotate(-90)" class="label" text-anchor="middle">{escape(y_label)}</text>')
    out.append(f'<clipPath id="{escape(chart_id)}-clip"><rect x="{_LEFT}" y="{_TOP}" '
               f'width="{width - _LEFT - _RIGHT}" height="{height - _TOP - _BOTTOM}"/>'
               f'</clipPath><g clip-path="url(#{escape(chart_id)}-clip)">')
    for s in series:
        cls = escape(s.get("cls", "series"))
        pts = [(ax(x), ay(y)) for x, y in zip(s["xs"], s["ys"])]
        if s.get("line", True):
            # A gap (no value) breaks the line rather than joining across it.
            runs, run = [], []
            for p in pts:
                if all(math.isfinite(c) for c in p):
                    run.append(p)
                elif run:
                    runs.append(run)
                    run = []
            runs.append(run)
            for run in runs:
                if len(run) > 1:
                    d = " ".join(f"{x:.1f},{y:.1f}" for x, y in run)
                    out.append(f'<polyline points="{d}" class="line {cls}"/>')
        tips = s.get("tips")
        if tips is not None and s.get("marker", True):
            for (x, y), tip in zip(pts, tips):
                if math.isfinite(x) and math.isfinite(y):
                    out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3.5" class="pt {cls}" '
                               f'data-tip="{escape(tip)}"><title>{escape(tip)}</title></circle>')
    out.append("</g>")
    # The legend in the top margin, right-aligned: never over a line or the critical point.
    x = width - _RIGHT
    for s in reversed([s for s in series if s.get("name")]):
        x -= 24 + 6.5 * len(s["name"])
        out.append(f'<line x1="{x:.0f}" y1="14" x2="{x + 18:.0f}" y2="14" '
                   f'class="line {escape(s.get("cls", "series"))}"/>'
                   f'<text x="{x + 22:.0f}" y="18" class="legend">{escape(s["name"])}</text>')
        x -= 10
    out.append("</svg>")
    return "\n".join(out)
