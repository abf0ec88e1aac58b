"""Each chart drawn to a PNG file, checked from the figure objects: axis labels and scales, the
dome closing at the equation's critical point, the isolines on the right side of it, and a state
and a process at their coordinates."""
import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import hwprops  # noqa: E402
from hwprops import plot  # noqa: E402

T_C, V_C, P_C = hwprops.critical_point()


def lines_of(chart, gid):
    return [line for line in chart.ax.get_lines() if line.get_gid() == gid]


def check_png(chart, path):
    chart.save(path)
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20_000
    plt.close(chart.figure)


def check_dome(chart, x_of, y_of):
    """The dome is one line through the critical point at its top, the point marked on it."""
    (dome,) = lines_of(chart, "saturation")
    (cp,) = lines_of(chart, "critical_point")
    x, y = dome.get_xdata(), dome.get_ydata()
    c = hwprops.at(T_C, V_C)
    top = np.argmax(y)
    assert y[top] == pytest.approx(y_of(c), rel=1e-9)
    assert x[top] == pytest.approx(x_of(c), rel=1e-9)
    assert cp.get_xdata()[0] == pytest.approx(x_of(c)) and cp.get_ydata()[0] == pytest.approx(y_of(c))
    return x, y


def test_pressure_enthalpy_chart(output_dir):
    chart = plot.ph()
    ax = chart.ax
    assert ax.get_yscale() == "log"
    assert "kJ/kg" in ax.get_xlabel() and "enthalpy" in ax.get_xlabel()
    assert "MPa" in ax.get_ylabel() and "pressure" in ax.get_ylabel()
    x, y = check_dome(chart, lambda c: c.enthalpy / 1e3, lambda c: c.pressure / 1e6)
    # The liquid side at 1 bar is the library's saturated liquid.
    sat = hwprops.saturation(P=1e5)
    left = x < x[np.argmax(y)]
    assert np.interp(0.1, y[left], x[left]) == pytest.approx(sat.h_liquid / 1e3, rel=2e-3)
    assert len(lines_of(chart, "isotherm")) == len(plot.DEFAULT_ISOTHERMS)
    assert len(lines_of(chart, "isentrope")) == len(plot.DEFAULT_ISENTROPES)
    assert len(lines_of(chart, "quality")) == len(plot.DEFAULT_QUALITIES)
    # The 100 deg C isotherm crosses the dome flat at its saturation pressure.
    iso = lines_of(chart, "isotherm")[plot.DEFAULT_ISOTHERMS.index(100.0)]
    flat = np.isclose(iso.get_ydata(), hwprops.saturation(T=100.0).p / 1e6, rtol=1e-12)
    assert np.count_nonzero(flat) == 2
    # A state and a process at their coordinates.
    inlet = hwprops.state(P=1e7, T=300.0)
    chart.state(inlet, label="inlet")
    path = [hwprops.state(P=p, s=6000.0) for p in (1e7, 1e6, 1e5)]
    chart.process(path, label="expansion")
    (mark,) = lines_of(chart, "state")
    assert mark.get_xdata()[0] == inlet.enthalpy * 1e-3 and mark.get_ydata()[0] == inlet.pressure * 1e-6
    (proc,) = lines_of(chart, "process")
    assert list(proc.get_xdata()) == [r.enthalpy * 1e-3 for r in path]
    assert {t.get_text() for t in ax.get_legend().get_texts()} >= {"inlet", "expansion"}
    assert any("°C" in t.get_text() for t in ax.texts)  # the isotherms are labelled
    check_png(chart, output_dir / "ph.png")


def test_temperature_entropy_chart(output_dir):
    chart = plot.ts(isobars=(1e5, 1e6, 1e7, 5e7))
    ax = chart.ax
    assert ax.get_yscale() == "linear"
    assert "kJ/(kg K)" in ax.get_xlabel() and "deg C" in ax.get_ylabel()
    check_dome(chart, lambda c: c.entropy / 1e3, lambda c: c.temperature)
    bars = lines_of(chart, "isobar")
    assert len(bars) == 4
    # Below the critical pressure an isobar runs flat through the dome at its saturation
    # temperature; above it, it does not.
    t_sat = hwprops.saturation(P=1e6).t
    assert np.count_nonzero(bars[1].get_ydata() == t_sat) == 2
    assert np.all(np.diff(bars[3].get_ydata()) > 0)
    # An isochore inside the dome is the mixture: its entropy lies between the saturated ones.
    chores = lines_of(chart, "isochore")
    assert len(chores) == len(plot.DEFAULT_ISOCHORES)
    v = 0.1
    s, _ = plot._isochore(v, np.array([150.0]))
    sat = hwprops.saturation(T=150.0)
    assert sat.s_liquid < s[0] < sat.s_vapour
    chart.state(hwprops.state(P=1e6, h=2e6))
    check_png(chart, output_dir / "ts.png")


def test_pressure_temperature_chart(output_dir):
    chart = plot.pt()
    ax = chart.ax
    assert ax.get_yscale() == "log"
    assert "deg C" in ax.get_xlabel() and "MPa" in ax.get_ylabel()
    (line,) = lines_of(chart, "saturation")
    t, p = line.get_xdata(), line.get_ydata()
    assert t[0] == pytest.approx(hwprops.TRIPLE_POINT_TEMPERATURE)
    assert t[-1] == pytest.approx(T_C, abs=1e-6) and p.max() == pytest.approx(P_C / 1e6, rel=1e-6)
    assert np.all(np.diff(p) > 0)
    (cp,) = lines_of(chart, "critical_point")
    assert cp.get_xdata()[0] == pytest.approx(T_C) and cp.get_ydata()[0] == pytest.approx(P_C / 1e6)
    assert len(lines_of(chart, "triple_point")) == 1
    # An isochore meets the saturation line where its volume is a saturated one.
    chore = lines_of(chart, "isochore")[plot.DEFAULT_ISOCHORES.index(1.0)]
    x, y = chore.get_xdata(), chore.get_ydata()
    sat = hwprops.saturation(T=x)
    on_line = np.isclose(y, sat.p / 1e6, rtol=1e-12)
    assert on_line.any() and not on_line.all()
    chart.process(hwprops.state(P=1e7, T=np.linspace(100.0, 500.0, 5)), label="heating")
    assert list(lines_of(chart, "process")[0].get_xdata()) == [100.0, 200.0, 300.0, 400.0, 500.0]
    check_png(chart, output_dir / "pt.png")


def test_a_chart_on_the_callers_axes():
    fig, (a, b) = plt.subplots(1, 2)
    assert plot.ph(ax=a).ax is a and plot.pt(ax=b).figure is fig
    with pytest.raises(ValueError):
        plot.Chart("hs")
    plt.close(fig)


# Each kind of inline label by how it starts and the unit it must name.
LABEL_UNITS = {"s=": "kJ/(kg K)", "v=": "m3/kg"}


@pytest.mark.parametrize("make, starts", [(plot.ph, ("s=",)), (plot.ts, ("v=",)),
                                          (plot.pt, ("v=",))])
def test_line_labels_name_their_units(make, starts):
    chart = make()
    texts = [t.get_text() for t in chart.ax.texts]
    for start in starts:
        labels = [t for t in texts if t.startswith(start)]
        assert labels and all(t.endswith(" " + LABEL_UNITS[start]) for t in labels), labels
    plt.close(chart.figure)


def marks_under(chart, text):
    """The marked states and process points that text covers, in the saved figure's pixels."""
    box = text.get_window_extent()
    points = np.concatenate([np.column_stack([line.get_xdata(), line.get_ydata()])
                             for gid in ("state", "process") for line in lines_of(chart, gid)])
    px = chart.ax.transData.transform(points)
    return np.count_nonzero((px[:, 0] >= box.x0) & (px[:, 0] <= box.x1)
                            & (px[:, 1] >= box.y0) & (px[:, 1] <= box.y1))


def test_marked_states_leave_the_line_labels_readable(output_dir):
    # The README's example: the state sits on the 300 deg C isotherm, where its label was.
    chart = plot.ph()
    chart.state(hwprops.state(P=1e7, T=300.0), label="300 deg C, 10 MPa")
    chart.process([hwprops.state(P=p, s=6000.0) for p in (1e7, 3e6, 1e6, 3e5, 1e5)])
    check_png(chart, output_dir / "ph-state.png")  # drawn: the positions are the file's
    shown = [t for t in chart.ax.texts if t.get_visible()]
    assert [marks_under(chart, t) for t in shown] == [0] * len(shown)
    (label,) = [t for t in chart.ax.texts if t.get_text() == "300 °C"]
    assert label.get_visible()
    # Moved along its own line: still on the 300 deg C isotherm.
    iso = lines_of(chart, "isotherm")[plot.DEFAULT_ISOTHERMS.index(300.0)]
    assert tuple(label.get_position()) in set(zip(iso.get_xdata(), iso.get_ydata()))


def test_pressure_temperature_chart_crosses_the_compressed_liquid():
    chart = plot.pt()
    t = np.linspace(25.0, 150.0, 6)
    p_sat = hwprops.saturation(T=t).p / 1e6
    inside = 0
    for line in lines_of(chart, "isochore"):
        x, y = line.get_xdata(), line.get_ydata()
        on = (x >= 25.0) & (x <= 150.0) & (y <= 100.0)
        inside += np.count_nonzero(on & (y > 10 * np.interp(x, t, p_sat)))
    assert inside >= 10  # the liquid well above its saturation pressure, inside the axes
    # Its lines are the liquid's own: at(t, v) there is a compressed liquid of that pressure.
    chore = lines_of(chart, "isochore")[0]
    x, y = chore.get_xdata(), chore.get_ydata()
    k = np.flatnonzero((x > 25.0) & (y <= 100.0))[0]
    state = hwprops.state(T=x[k], P=y[k] * 1e6)
    assert state.phase == "liquid" and state.volume == pytest.approx(plot.DEFAULT_PT_ISOCHORES[0])
    plt.close(chart.figure)


# Each other equation's charts: its own dome closing at its own critical point, and a title that
# names the formulation (and, for ordinary water, the substance).
@pytest.mark.parametrize("equation, title", [("iapws2017", "Heavy water"),
                                             ("iapws95", "Ordinary water")])
@pytest.mark.parametrize("make, x_of, y_of", [
    (plot.ph, lambda c: c.enthalpy / 1e3, lambda c: c.pressure / 1e6),
    (plot.ts, lambda c: c.entropy / 1e3, lambda c: c.temperature)])
def test_charts_of_another_equation(make, x_of, y_of, equation, title):
    chart = make(equation=equation)
    (dome,) = lines_of(chart, "saturation")
    t, v, _ = hwprops.critical_point(equation)
    c = hwprops.at(t, v, equation=equation)
    top = np.argmax(dome.get_ydata())
    assert dome.get_xdata()[top] == pytest.approx(x_of(c), rel=1e-9)
    assert dome.get_ydata()[top] == pytest.approx(y_of(c), rel=1e-9)
    ours = hwprops.at(T_C, V_C)
    assert x_of(c) != pytest.approx(x_of(ours), rel=1e-6)  # a different dome, not the default's
    formulation = {"iapws2017": "IAPWS-2017", "iapws95": "IAPWS-95"}[equation]
    assert chart.ax.get_title().startswith(title) and formulation in chart.ax.get_title()
    plt.close(chart.figure)


def test_pressure_temperature_chart_of_the_2017_equation():
    chart = plot.pt(equation="iapws2017")
    (line,) = lines_of(chart, "saturation")
    sat = hwprops.saturation(T=line.get_xdata(), equation="iapws2017")
    np.testing.assert_allclose(line.get_ydata(), sat.p / 1e6, rtol=1e-12)
    (cp,) = lines_of(chart, "critical_point")
    assert cp.get_ydata()[0] == pytest.approx(hwprops.critical_point("iapws2017")[2] / 1e6)
    plt.close(chart.figure)
    with pytest.raises(ValueError, match="equation"):
        plot.ph(equation="steam")
