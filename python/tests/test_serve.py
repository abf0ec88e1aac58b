"""The calculator page's server (python3 -m hwprops serve) over HTTP, without a browser: the
numbers of its tables against the library's, the saturated rows of a series, units and digits,
the answers to bad fields and malformed requests, the files it will serve, many clients at once,
and the notebook tables."""
import concurrent.futures
import csv
import html.parser
import http.client
import io
import math
import os
import re
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

import numpy as np
import pytest

import hwprops
from hwprops import notebook, serve, webcalc

# The units in which the CSV holds the library's own values, so that 17 digits give its doubles
# back exactly.
SI = {"ut": "C", "up": "Pa", "ud": "m3/kg", "ue": "J/kg", "digits": "17"}


@pytest.fixture(scope="module")
def server():
    srv = serve.make_server("127.0.0.1", 0)
    thread = threading.Thread(target=srv.serve_forever, daemon=True)
    thread.start()
    yield srv
    srv.shutdown()
    srv.server_close()


def request(server, target, method="GET", body=None, headers=None):
    """(status, headers, text) of one request, the target sent exactly as given."""
    host, port = server.server_address[:2]
    conn = http.client.HTTPConnection(host, port, timeout=30)
    try:
        conn.putrequest(method, target, skip_accept_encoding=True)
        for name, value in (headers or {}).items():
            conn.putheader(name, value)
        if body is not None:
            conn.putheader("Content-Length", str(len(body)))
        conn.endheaders(body)
        r = conn.getresponse()
        return r.status, dict(r.getheaders()), r.read().decode("utf-8", "replace")
    finally:
        conn.close()


def url(path, **fields):
    return path + "?" + urllib.parse.urlencode(fields)


def table(server, **fields):
    status, headers, text = request(server, url("/csv", **fields))
    assert status == 200, text
    assert headers["Content-Type"].startswith("text/csv")
    rows = list(csv.reader(io.StringIO(text)))
    return rows[0], rows[1:]


def column(header, rows, prefix):
    i = next(k for k, h in enumerate(header) if h.startswith(prefix + " ["))
    return [float(r[i]) if r[i] else math.nan for r in rows]


# ---- the numbers -------------------------------------------------------------------------------

@pytest.mark.parametrize("equation", ["library", "iapws2017"])
def test_isobar_rows_are_the_librarys_states_with_the_saturated_pair_inserted(server, equation):
    p = 2.0e5
    header, rows = table(server, kind="isobar", fixed=p, start=300, stop=20, step=-20,
                         equation=equation, **SI)
    labels = [r[0] for r in rows]
    plain = [i for i, label in enumerate(labels) if not label]
    t = np.array(column(header, rows, "T"))
    expected = np.arange(300.0, 19.0, -20.0)
    np.testing.assert_array_equal(t[plain], expected)
    lib = hwprops.solve("PT", p, expected, transport=True, equation=equation)
    for prefix, name in (("P", "pressure"), ("v", "volume"), ("h", "enthalpy"),
                         ("s", "entropy"), ("cp", "cp"), ("w", "speed_of_sound"),
                         ("viscosity", "viscosity"), ("conductivity", "thermal_conductivity")):
        # 17 significant digits: the page's text is the library's double, bit for bit.
        np.testing.assert_array_equal(np.array(column(header, rows, prefix))[plain], lib[name],
                                      err_msg=prefix)
    # Falling temperature: the vapour condenses, so the saturated vapour comes first, both at
    # the saturation temperature, placed between the grid rows on either side of it.
    sat = hwprops.saturation(P=p, equation=equation)
    i = labels.index("saturated vapour")
    assert labels[i + 1] == "saturated liquid"
    assert t[i] == t[i + 1] == sat.t
    assert t[i - 1] > sat.t > t[i + 2]
    v = column(header, rows, "v")
    assert v[i] == pytest.approx(sat.v_vapour, rel=1e-12)
    assert v[i + 1] == pytest.approx(sat.v_liquid, rel=1e-12)
    phases = [r[-1] for r in rows]
    assert set(phases[:i + 1]) == {"vapour"} and set(phases[i + 1:]) == {"liquid"}


@pytest.mark.parametrize("start, stop, first", [(1e5, 5e6, "saturated vapour"),
                                                (5e6, 1e5, "saturated liquid")])
def test_isotherm_crosses_the_line_at_the_saturation_pressure(server, start, stop, first):
    t = 200.0
    header, rows = table(server, kind="isotherm", fixed=t, start=start, stop=stop,
                         step=2.5e5, **SI)
    labels = [r[0] for r in rows]
    sat = hwprops.saturation(T=t)
    i = labels.index(first)
    assert sorted(labels[i:i + 2]) == ["saturated liquid", "saturated vapour"]
    p = column(header, rows, "P")
    assert p[i] == pytest.approx(sat.p, rel=1e-10) and p[i + 1] == pytest.approx(sat.p,
                                                                                 rel=1e-10)
    assert min(p[i - 1], p[i + 2]) < sat.p < max(p[i - 1], p[i + 2])
    assert len([x for x in labels if not x]) == 20


def test_isochore_holds_the_mixture_inside_the_dome_and_meets_the_line_once(server):
    v = 1.0 / 500.0  # denser than the critical point: the line is met on the liquid side
    header, rows = table(server, kind="isochore", fixed=v, start=300, stop=400, step=10, **SI)
    labels = [r[0] for r in rows]
    t = column(header, rows, "T")
    volumes = column(header, rows, "v")
    # Every state of the isochore has its volume, the mixtures included.
    assert volumes == pytest.approx([v] * len(rows), rel=1e-9)
    i = labels.index("saturated liquid")
    assert labels.count("saturated liquid") == 1 and "saturated vapour" not in labels
    assert set(labels[:i]) == {"mixture"} and set(labels[i + 1:]) == {""}
    sat = hwprops.saturation(T=t[i])
    assert sat.v_liquid == pytest.approx(v, rel=1e-9)
    x = column(header, rows, "x")
    for k in range(i):
        s = hwprops.saturation(T=t[k])
        assert x[k] == pytest.approx((v - s.v_liquid) / (s.v_vapour - s.v_liquid), rel=1e-9)


@pytest.mark.parametrize("kind, given", [("sat_t", "T"), ("sat_p", "P")])
def test_saturation_series_gives_the_liquid_and_vapour_of_every_point(server, kind, given):
    # Grids of values a double holds exactly, the page's and this test's alike.
    start, step, n = (50, 50, 7) if given == "T" else (100000, 2400000, 5)
    header, rows = table(server, kind=kind, start=start, stop=start + (n - 1) * step, step=step,
                         **SI)
    assert [r[0] for r in rows] == ["saturated liquid", "saturated vapour"] * n
    sat = hwprops.saturation(**{given: start + step * np.arange(n, dtype=float)})
    h = column(header, rows, "h")
    # The saturated rows carry the line's own values, not ones computed back from the volume.
    np.testing.assert_array_equal(h[0::2], sat.h_liquid)
    np.testing.assert_array_equal(h[1::2], sat.h_vapour)
    np.testing.assert_array_equal(column(header, rows, "P")[1::2], sat.p)


def test_two_phase_state_shows_the_mixture_and_both_saturated_states(server):
    header, rows = table(server, mode="state", pair="Px", a=1e5, b=0.25, **SI)
    assert header == ["property", "unit", "mixture", "saturated liquid", "saturated vapour"]
    by_name = {r[0]: r for r in rows}
    h_mix, h_l, h_v = (float(x) for x in by_name["h"][2:])
    assert h_mix == pytest.approx(0.75 * h_l + 0.25 * h_v, rel=1e-12)
    assert by_name["phase"][2:] == ["two-phase", "liquid", "vapour"]
    # Every property of the library and the transport of the saturated states are in the table.
    assert {"cp", "viscosity", "conductivity", "Joule-Thomson", "dp_dt_at_v"} <= set(by_name)
    assert by_name["viscosity"][2] == "" and by_name["viscosity"][3] != ""


def test_a_solid_is_a_row_of_its_own_not_a_failure_of_the_series(server):
    # Below 0 deg C at 1 bar the 2017 equation's range holds ice: those rows say so, the liquid
    # and vapour rows above them are states.
    header, rows = table(server, kind="isobar", fixed=1e5, start=-20, stop=40, step=20,
                         equation="iapws2017", **SI)
    phases = [r[-1] for r in rows]
    assert phases[0] == "no state: out of range" and phases[-1] == "liquid"
    assert rows[0][column_index(header, "h")] == ""


def column_index(header, prefix):
    return next(k for k, h in enumerate(header) if h.startswith(prefix + " ["))


def test_state_at_temperature_and_volume_is_the_librarys(server):
    header, rows = table(server, mode="state", pair="Tv", a=250, b=0.05, **SI)
    r = hwprops.at(250.0, 0.05, transport=True)
    by_name = {row[0]: row for row in rows}
    assert float(by_name["P"][2]) == r.pressure
    assert float(by_name["viscosity"][2]) == r.viscosity


# The same states in other units: (units, the given values in those units, the column, the
# column from its value in the library's units). Each column is converted as its quantity
# demands, and the values given are read in the chosen units (a temperature step has no offset).
UNIT_CASES = [
    ({"ut": "K"}, {"start": 423.15, "stop": 523.15, "step": 25}, "T", lambda c: c + 273.15),
    ({"up": "kPa"}, {"fixed": 1000}, "P", lambda c: c / 1e3),
    ({"up": "MPa"}, {"fixed": 1}, "P", lambda c: c / 1e6),
    ({"up": "bar"}, {"fixed": 10}, "P", lambda c: c / 1e5),
    ({"ud": "kg/m3"}, {}, "rho", lambda c: 1.0 / c),
    ({"ue": "kJ/kg"}, {}, "h", lambda c: c / 1e3),
    ({"ue": "kJ/kg"}, {}, "s", lambda c: c / 1e3),
    ({"ue": "kJ/kg"}, {}, "cp", lambda c: c / 1e3),
]


@pytest.mark.parametrize("units, given, prefix, convert", UNIT_CASES)
def test_units_convert_the_columns_and_the_given_values(server, units, given, prefix, convert):
    base = dict(kind="isobar", fixed=1e6, start=150, stop=250, step=25, **SI)
    si_header, si_rows = table(server, **base)
    header, rows = table(server, **dict(base, **units, **given))
    expected = [convert(x) for x in column(si_header, si_rows, {"rho": "v"}.get(prefix, prefix))]
    assert [r[0] for r in rows] == [r[0] for r in si_rows]
    assert column(header, rows, prefix) == pytest.approx(expected, rel=1e-13)


# A single state from values in chosen units: (pair, values as typed, units, the same state by
# the library's keywords in its own units).
STATE_CASES = [
    ("Ph", "1", "1000", {}, dict(P=1e6, h=1e6)),
    ("Ts", "473.15", "6", {"ut": "K"}, dict(T=200.0, s=6000.0)),
    ("Pv", "10", "5", {"up": "bar", "ud": "kg/m3"}, dict(P=1e6, v=0.2)),
    ("hs", "2800000", "6500", {"ue": "J/kg"}, dict(h=2.8e6, s=6500.0)),
    ("Tx", "150", "0.3", {}, dict(T=150.0, x=0.3)),
]


@pytest.mark.parametrize("pair, a, b, units, given", STATE_CASES)
def test_a_state_from_values_in_chosen_units_is_the_librarys(server, pair, a, b, units, given):
    header, rows = table(server, mode="state", pair=pair, a=a, b=b, digits=17, **units)
    r = hwprops.state(**given)
    by_name = {row[0]: row for row in rows}
    shown_units = webcalc.Units(dict(webcalc.UNIT_DEFAULTS, **units))
    for label, quantity, value in (("T", "T", r.temperature), ("P", "P", r.pressure),
                                   ("h", "E", r.enthalpy), ("s", "S", r.entropy)):
        assert float(by_name[label][2]) == pytest.approx(shown_units.show(quantity, value),
                                                         rel=1e-14, abs=1e-12), label


@pytest.mark.parametrize("digits", [1, 3, 8])
def test_significant_digits(server, digits):
    header, rows = table(server, kind="isobar", fixed=0.1, start=20, stop=300, step=40,
                         digits=digits)
    for row in rows:
        for cell in row[1:-1]:
            if cell:
                mantissa = re.sub(r"e.*$", "", cell).lstrip("-").replace(".", "").lstrip("0")
                assert 1 <= len(mantissa.rstrip("0") or "0") <= digits, cell


# ---- the page ----------------------------------------------------------------------------------

class _Page(html.parser.HTMLParser):
    """The page's form fields, field messages, table cells and links."""

    def __init__(self):
        super().__init__()
        self.fields, self.errors, self.links, self.cells = {}, {}, {}, []
        self._error = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "input":
            self.fields[a["name"]] = a.get("value", "")
        if tag == "option" and "selected" in a:
            self.fields[self._select] = a["value"]
        if tag == "select":
            self._select = a["name"]
        if tag == "span" and a.get("class") == "error":
            self._error = a["id"][2:]
            self.errors[self._error] = ""
        if tag == "a" and "id" in a:
            self.links[a["id"]] = a["href"]
        if tag == "td":
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "span":
            self._error = None
        if tag == "td":
            self.cells.append(self._cell)
            self._cell = None

    def handle_data(self, data):
        if self._error:
            self.errors[self._error] += data
        if self._cell is not None:
            self._cell += data


def parse_page(text):
    p = _Page()
    p.feed(text)
    return p


def test_the_page_and_its_csv_link_carry_the_query(server):
    fields = dict(kind="isotherm", fixed="423.15", start="0.5", stop="3", step="0.5", ut="K",
                  up="bar", digits="5", x="P", y="h")
    status, _, text = request(server, url("/", **fields))
    assert status == 200
    page = parse_page(text)
    for name, value in fields.items():
        assert page.fields[name] == value, name
    link = urllib.parse.urlsplit(page.links["csv"])
    assert link.path == "/csv"
    linked = {k: v[0] for k, v in urllib.parse.parse_qs(link.query).items()}
    assert {k: linked[k] for k in fields} == fields
    # The CSV of the link is the table of the page, cell for cell.
    _, rows = table(server, **linked)
    assert page.cells == [cell for row in rows for cell in row]
    # Three diagrams with the dome and one chart of the chosen columns, each point hoverable.
    assert text.count('<svg xmlns="http://www.w3.org/2000/svg"') == 4
    assert 'class="line dome"' in text and 'data-tip="critical point' in text


# (fields, the field whose message says it, a piece of the message)
BAD_FIELDS = [
    ({"start": "abc"}, "start", "not a number"),
    ({"stop": ""}, "stop", "a number is needed"),
    ({"fixed": "nan"}, "fixed", "finite"),
    ({"step": "0"}, "step", "must not be zero"),
    ({"start": "4", "stop": "800", "step": "0.1"}, "step", f"at most {webcalc.MAX_ROWS}"),
    ({"step": "1e-320"}, "step", f"at most {webcalc.MAX_ROWS}"),
    ({"start": "900"}, "start", "outside the range 3.82 to 800 deg C"),
    ({"start": "1100", "ut": "K"}, "start", "outside the range 276.97 to 1073.15 K"),
    ({"fixed": "-1"}, "fixed", "outside the range"),
    ({"fixed": "101", "up": "MPa"}, "fixed", "outside the range 0 to 100 MPa"),
    ({"fixed": "1201", "equation": "iapws2017"}, "fixed", "outside the range 0 to 1200 MPa"),
    ({"stop": "560", "equation": "iapws2017"}, "stop", "outside the range -63.15 to 551.85"),
    ({"kind": "isochore", "fixed": "0"}, "fixed", "above 0"),
    ({"kind": "sat_t", "start": "100", "stop": "380"}, "stop", "above the critical"),
    ({"kind": "sat_p", "start": "23", "stop": "24"}, "start", "above the critical"),
    ({"kind": "sat_p", "start": "1e-6", "stop": "0.1"}, "start", "triple"),
    ({"kind": "sat_t", "start": "-10", "stop": "100", "equation": "iapws2017"}, "start",
     "triple"),
    ({"digits": "0"}, "digits", "1 to 17"),
    ({"digits": "2.5"}, "digits", "whole number"),
    ({"kind": "spiral"}, "kind", "not one of"),
    ({"mode": "state", "pair": "Px", "a": "0.1", "b": "1.5"}, "b", "between 0 and 1"),
    ({"mode": "state", "pair": "Pv", "a": "1", "b": "-3"}, "b", "above 0"),
]


@pytest.mark.parametrize("fields, field, message", BAD_FIELDS)
def test_bad_fields_are_answered_beside_the_field(server, fields, field, message):
    status, _, text = request(server, url("/", **fields))
    assert status == 400
    page = parse_page(text)
    assert message in page.errors[field], page.errors
    assert not page.cells  # no table for a query with a fault
    # What was typed stays in the field, to be corrected.
    if field in fields and field not in ("kind",):
        assert page.fields[field] == fields[field]
    status, _, text = request(server, url("/csv", **fields))
    assert status == 400 and f"{field}: " in text and message in text


def test_no_state_is_said_in_words(server):
    # An enthalpy far below the liquid's at this pressure: the library finds no state.
    fields = dict(mode="state", pair="Ph", a="0.1", b="-5000")
    status, _, text = request(server, url("/", **fields))
    assert status == 200 and 'id="message"' in text and "Traceback" not in text
    status, _, text = request(server, url("/csv", **fields))
    assert status == 400 and "no table" in text


# Values a user or a script may put in any field: the valid ones among them, numbers at and past
# every limit, and text that is not a number.
ODD_VALUES = ["", " ", "abc", "0", "-0", "1e308", "-1e308", "1e-320", "nan", "inf", "1,5",
              "0x10", "\u00bd", "<b>", "370.7", "21.66", "1e9", "5", "-5", "100", "3.82", "800",
              "0.5", "1", "9" * 300, " 7 "]
CHOICES = {"mode": ["state", "series"], "equation": ["library", "iapws2017"],
           "pair": list(webcalc.PAIRS), "phase": ["automatic", "liquid", "vapour"],
           "kind": list(webcalc.KINDS), "ut": ["C", "K"], "up": ["Pa", "kPa", "MPa", "bar"],
           "ud": ["kg/m3", "m3/kg"], "ue": ["kJ/kg", "J/kg"], "x": ["T", "P", "D", "h", "zz"],
           "y": ["T", "P", "D", "h", "zz"]}


def test_any_mix_of_field_values_gets_a_page_or_the_reasons_never_a_fault(server):
    rnd = __import__("random").Random(28)
    for _ in range(300):
        fields = {name: rnd.choice(CHOICES.get(name, ODD_VALUES) if rnd.random() < 0.8
                                   else ODD_VALUES)
                  for name in webcalc.DEFAULTS if rnd.random() < 0.6}
        for path in ("/", "/csv"):
            status, _, text = request(server, url(path, **fields))
            assert status in (200, 400), (fields, text)
            assert "Traceback" not in text
            if path == "/":  # what was typed is shown escaped, never as markup
                assert "<b>" not in text


# (request target, a piece of the reason): malformed requests are refused with the reason.
MALFORMED = [
    ("/?colour=red", "unknown field 'colour'"),
    ("/?step=1&step=2", "field 'step' given 2 times"),
    ("/csv?start=%ff", "not UTF-8"),
    ("/?" + "a=" + "1" * serve.MAX_TARGET, "longer than"),
    ("/?" + "&".join(f"f{i}=1" for i in range(70)), "malformed query"),
]


@pytest.mark.parametrize("target, reason", MALFORMED)
def test_malformed_requests_are_refused_with_the_reason(server, target, reason):
    status, headers, text = request(server, target)
    assert status == 400
    assert reason in text and "Traceback" not in text
    assert headers["Content-Type"].startswith("text/plain")


def test_methods_and_bodies(server):
    status, headers, _ = request(server, "/", method="POST", body=b"mode=state")
    assert status == 405 and headers["Allow"] == "GET, HEAD"
    status, _, text = request(server, "/", body=b"x" * 10)
    assert status == 400 and "no body" in text
    status, headers, text = request(server, "/", method="HEAD")
    assert status == 200 and text == "" and int(headers["Content-Length"]) > 1000


# Targets that try to reach a file beside the assets or elsewhere on disk: none is served.
TRAVERSALS = ["/assets/../serve.py", "/assets/%2e%2e/serve.py", "/assets/..%2fserve.py",
              "/assets/../../../../etc/passwd", "/assets//etc/passwd", "/assets/%2fetc%2fpasswd",
              "/../hwprops/serve.py", "/serve.py", "/web/style.css", "/assets/", "/assets",
              "/assets/style.css/", "/assets/STYLE.CSS", "/etc/passwd", "//etc/passwd",
              "/assets/style.css%00.py", "/assets/.", "/assets/web"]


@pytest.mark.parametrize("target", TRAVERSALS)
def test_only_the_pages_own_files_are_served(server, target):
    status, _, text = request(server, target)
    assert status in (400, 404)
    assert "import" not in text and "root:" not in text and "{" not in text


def test_the_assets_are_served_with_their_types(server):
    for name, kind in (("style.css", "text/css"), ("app.js", "text/javascript")):
        status, headers, text = request(server, "/assets/" + name)
        assert status == 200 and headers["Content-Type"].startswith(kind)
        with open(os.path.join(os.path.dirname(serve.__file__), "web", name)) as f:
            assert text == f.read()


def test_fifty_clients_at_once_each_get_their_own_answer(server):
    pressures = np.geomspace(1e3, 5e7, 50)

    def one(p):
        return table(server, kind="isobar", fixed=repr(float(p)), start=10, stop=700, step=30,
                     **SI)

    with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
        answers = list(pool.map(one, pressures))
    for p, (header, rows) in zip(pressures, answers):
        plain = [r for r in rows if not r[0]]
        t = column(header, plain, "T")
        lib = hwprops.solve("PT", p, np.array(t))
        # The library's pressure of a dense liquid, solved back from its volume, may differ
        # from the one given in the eighth digit at low pressure; the page shows the library's.
        assert column(header, plain, "P") == pytest.approx(list(np.full(len(t), p)), rel=1e-7)
        np.testing.assert_array_equal(column(header, plain, "P"), lib.pressure)
        np.testing.assert_array_equal(column(header, plain, "h"), lib.enthalpy)


def test_a_silent_client_is_dropped_and_does_not_hold_up_others(server, monkeypatch):
    monkeypatch.setattr(serve.Handler, "timeout", 0.5)
    idle = socket.create_connection(server.server_address[:2], timeout=5)
    try:
        idle.sendall(b"GET / HTTP/1.1\r\n")  # and never the rest
        status, _, _ = request(server, "/csv")
        assert status == 200
        # The server gives up on it after its timeout and closes the connection.
        idle.settimeout(5)
        assert idle.recv(100) == b""
    finally:
        idle.close()


def test_the_command_serves_until_stopped_and_refuses_a_taken_port(tmp_path):
    # --open hands the page's address to the user's browser: here a stand-in that writes it down.
    opened = tmp_path / "opened"
    env = dict(os.environ, BROWSER=f"{sys.executable} -c \"import sys; "
                                   f"open('{opened}', 'w').write(sys.argv[1])\" %s")
    proc = subprocess.Popen([sys.executable, "-m", "hwprops", "serve", "--port", "0", "--open"],
                            stderr=subprocess.PIPE, text=True, env=env)
    try:
        line = proc.stderr.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        assert m, line
        port = int(m.group(1))
        deadline = time.monotonic() + 30
        while not (opened.exists() and opened.read_text()) and \
                time.monotonic() < deadline:
            time.sleep(0.05)
        assert opened.read_text() == m.group(0)
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        conn.request("GET", "/")
        assert conn.getresponse().status == 200
        conn.close()
        taken = subprocess.run([sys.executable, "-m", "hwprops", "serve", "--port", str(port)],
                               capture_output=True, text=True, timeout=60)
        assert taken.returncode == 2 and "cannot listen" in taken.stderr
        assert "Traceback" not in taken.stderr
    finally:
        proc.terminate()
        proc.wait(timeout=30)


# ---- notebook tables ---------------------------------------------------------------------------

def test_result_html_lists_every_property_with_its_unit():
    r = hwprops.state(P=1e5, x=0.5, transport=True)
    text = notebook.result_html(r)
    cells = re.findall(r"<th[^>]*>([^<]*)</th><td>([^<]*)</td><td[^>]*>([^<]*)</td>", text)
    by_name = {n: (v, u) for n, v, u in cells}
    assert by_name["status"][0] == "two_phase"
    assert by_name["enthalpy"] == (f"{r.enthalpy:.7g}", "J/kg")
    # A mixture's cp is infinite (its temperature does not move at constant pressure) and its
    # (ds/dP)_T has no value: NaN shows as an empty cell.
    assert by_name["cp"] == ("inf", "J/(kg K)")
    assert by_name["ds_dp_at_t"] == ("", "m3/(kg K)")
    assert set(hwprops.PROPERTIES) <= set(by_name)
    sat = notebook.result_html(hwprops.saturation(T=100.0))
    assert "v_vapour" in sat and "m3/kg" in sat


def test_arrays_html_shows_the_ends_of_a_long_result_and_names_the_statuses():
    a = hwprops.solve("PT", 1e5, np.linspace(20.0, 900.0, 100))
    text = notebook.arrays_html(a)
    rows = re.findall(r"<tr><td>(\d+)</td>", text)
    assert rows[0] == "0" and rows[-1] == "99" and len(rows) == notebook.MAX_ROWS
    assert f"{100 - notebook.MAX_ROWS} rows not shown" in text
    assert ">out_of_range<" in text and ">ok<" in text  # 900 deg C is beyond the range
    grid = notebook.arrays_html(hwprops.saturation(T=np.array([[10.0, 20.0], [30.0, 40.0]])))
    assert "<td>1, 0</td>" in grid and "shape (2, 2)" in grid


def test_an_ipv6_loopback_address_is_served():
    try:
        srv = serve.make_server("::1", 0)
    except OSError as e:
        pytest.skip(f"no IPv6 loopback here: {e}")
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    try:
        assert srv.url.startswith("http://[::1]:")
        status, _, text = request(srv, "/csv?mode=state&pair=PT&a=1&b=100")
        assert status == 200 and text.startswith("property,unit,state")
    finally:
        srv.shutdown()
        srv.server_close()
