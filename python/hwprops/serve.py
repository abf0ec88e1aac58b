"""python3 -m hwprops serve: the property calculator as a local web page.

    python3 -m hwprops serve                      http://127.0.0.1:8765/
    python3 -m hwprops serve --port 9000 --open   and open it in the browser

The server is the standard library's ThreadingHTTPServer: the package gains no dependency, and
the page needs nothing a framework would add (one page, one form, its CSV and two static files).
Every answer is computed from the query in the URL, so a bookmark or a shared link brings the
same table back. The server is for the user's own machine: no authentication, no TLS, bound to
the loopback address unless --host names another.

Paths: / (the page), /csv (the table shown, as CSV), /assets/<name> (the page's style and
script, read from the package at start; no other file on disk is ever served).
"""

import argparse
import math
import os
import socket
import sys
import threading
import traceback
import urllib.parse
import webbrowser
from html import escape
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import hwprops
from hwprops import svgchart, webcalc

DEFAULT_PORT = 8765
#: The longest request target accepted (path and query), in bytes: a full query is under 400.
MAX_TARGET = 4096
#: Seconds a client may take to send its request; a silent one no longer holds a thread.
CLIENT_TIMEOUT = 10.0
#: Seconds a request waits for a free calculation before it is answered 503.
QUEUE_TIMEOUT = 30.0

_ASSET_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "web")
_ASSET_TYPES = {".css": "text/css; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                ".png": "image/png"}


def _load_assets():
    """The page's files by name, read once: requests look names up here and never open a path
    made from the request."""
    assets = {}
    if os.path.isdir(_ASSET_DIR):
        for name in os.listdir(_ASSET_DIR):
            kind = _ASSET_TYPES.get(os.path.splitext(name)[1])
            path = os.path.join(_ASSET_DIR, name)
            if kind and os.path.isfile(path):
                with open(path, "rb") as f:
                    assets[name] = (f.read(), kind)
    return assets


class BadRequest(Exception):
    pass


def _query_of(target):
    """The path and the parsed fields of a request target; BadRequest with the reason."""
    if len(target) > MAX_TARGET:
        raise BadRequest(f"the request is longer than {MAX_TARGET} bytes")
    parts = urllib.parse.urlsplit(target)
    try:
        params = urllib.parse.parse_qs(parts.query, keep_blank_values=True, strict_parsing=False,
                                       errors="strict", max_num_fields=64)
    except UnicodeDecodeError:
        raise BadRequest("the query is not UTF-8 text") from None
    except ValueError as e:
        raise BadRequest(f"malformed query: {e}") from None
    try:
        return parts.path, webcalc.parse(params)
    except ValueError as e:
        raise BadRequest(str(e)) from None


# ---- the page ----------------------------------------------------------------------------------

def _letter_label(letter, units):
    quantity = webcalc._LETTER_QUANTITY[letter]
    if letter == "v":
        return f"{units.density_label()} [{units.name('D')}]"
    return f"{letter} [{units.name(quantity)}]"


def _select(name, options, chosen):
    opts = "".join(f'<option value="{escape(v)}"{" selected" if v == chosen else ""}>'
                   f'{escape(t)}</option>' for v, t in options)
    return f'<select name="{name}" id="f-{name}">{opts}</select>'


def _input(name, q, errors, label):
    err = errors.get(name, "")
    invalid = ' aria-invalid="true"' if err else ""
    return (f'<label for="f-{name}" id="l-{name}">{escape(label)}</label>'
            f'<input name="{name}" id="f-{name}" value="{escape(q[name])}" size="10"'
            f' inputmode="decimal"{invalid}>'
            f'<span class="error" id="e-{name}">{escape(err)}</span>')


def _field_row(*cells):
    return '<div class="row">' + "".join(cells) + "</div>"


def _chart_keys(table, q):
    keys = [key for key, _, _ in table.columns]
    range_key = {"isobar": "T", "isotherm": "P", "isochore": "T", "sat_t": "T",
                 "sat_p": "P"}[q["kind"]]
    x = q["x"] if q["x"] in keys else range_key
    y = q["y"] if q["y"] in keys else ("D" if range_key == "T" else "h")
    return x, y


def _tip(point, columns, digits, keys):
    parts = [point["label"] or point["phase"]]
    for key, label, unit in columns:
        if key in keys and math.isfinite(point.get(key, math.nan)):
            parts.append(f"{label} = {webcalc.fmt(point[key], digits)} {unit}")
    return ", ".join(parts)


_DOME_POINTS = 160
_domes = {}
_domes_lock = threading.Lock()


def _dome(equation):
    """The saturation line of the equation from its triple point to its critical point, crowded
    towards the critical point where the dome closes fast, with the critical state."""
    with _domes_lock:
        if equation not in _domes:
            import numpy as np
            tc, vc, _ = hwprops.critical_point(equation)
            t3 = hwprops.TRIPLE_POINT_TEMPERATURE
            u = np.linspace(0.0, 1.0, _DOME_POINTS)
            # Short of the critical temperature itself, where the two sides are one state.
            t = t3 + (tc - t3) * (1.0 - (1.0 - u) ** 3) * (1 - 1e-9)
            sat = hwprops.saturation(T=t, equation=equation, threads=1)
            keep = sat["status"] == 0
            _domes[equation] = ({k: a[keep] for k, a in sat.items()},
                                hwprops.at(tc, vc, equation=equation))
        return _domes[equation]


# The diagrams: (id, title, x and y as (column key, quantity, name), logarithmic y).
_DIAGRAMS = (
    ("ph", "P-h diagram", ("h", "E", "enthalpy"), ("P", "P", "pressure"), True),
    ("ts", "T-s diagram", ("s", "S", "entropy"), ("T", "T", "temperature"), False),
    ("pt", "P-T diagram", ("T", "T", "temperature"), ("P", "P", "pressure"), True),
)
# The dome's values of each column key: the saturation line's own, liquid then vapour side.
_DOME_KEYS = {"h": ("h_liquid", "h_vapour"), "s": ("s_liquid", "s_vapour"), "T": ("t", "t"),
              "P": ("p", "p")}
_CRITICAL_KEYS = {"h": "enthalpy", "s": "entropy", "T": "temperature", "P": "pressure"}


def _diagrams(table, q, units, digits):
    """The state or series on the P-h, T-s and P-T diagrams, with the dome and the critical
    point of the equation."""
    sat, crit = _dome(q["equation"])
    pts = [p for p in table.points if math.isfinite(p.get("P", math.nan))]
    tips = [_tip(p, table.columns, digits, ("T", "P", "h", "s")) for p in pts]
    crit_tip = (f"critical point: T = {webcalc.fmt(units.show('T', crit.temperature), digits)} "
                f"{units.name('T')}, P = {webcalc.fmt(units.show('P', crit.pressure), digits)} "
                f"{units.name('P')}")
    # A series is drawn as a line through its states; the saturation series' two sides and a
    # single state as points only.
    line = table.query["mode"] == "series" and table.query["kind"] not in ("sat_t", "sat_p")
    out = []
    for cid, title, (kx, qx, nx), (ky, qy, ny), log_y in _DIAGRAMS:
        def dome(key, quantity, pt_line=(cid == "pt")):
            liquid, vapour = (sat[name] for name in _DOME_KEYS[key])
            # P-T: the line itself; P-h and T-s: up the liquid side and down the vapour side.
            values = list(liquid) if pt_line else list(liquid) + list(vapour)[::-1]
            return [units.show(quantity, v) for v in values]
        series = [
            {"xs": dome(kx, qx), "ys": dome(ky, qy), "cls": "dome", "name": "saturation line"},
            {"xs": [units.show(qx, getattr(crit, _CRITICAL_KEYS[kx]))],
             "ys": [units.show(qy, getattr(crit, _CRITICAL_KEYS[ky]))], "cls": "critical",
             "line": False, "tips": [crit_tip]},
            {"xs": [p[kx] for p in pts], "ys": [p[ky] for p in pts], "cls": "series",
             "tips": tips, "line": line, "name": "this query"},
        ]
        out.append(svgchart.chart(
            series, f"{nx} {kx} [{units.name(qx)}]", f"{ny} {ky} [{units.name(qy)}]",
            log_y=log_y, title=title, chart_id=f"chart-{cid}"))
    return out


def _column_chart(table, q, digits):
    x, y = _chart_keys(table, q)
    labels = {key: f"{label} [{unit}]" for key, label, unit in table.columns}
    groups = [("", table.points)]
    if q["kind"] in ("sat_t", "sat_p"):
        groups = [(name, [p for p in table.points if p["label"] == "saturated " + name])
                  for name in ("liquid", "vapour")]
    series = []
    for name, pts in groups:
        series.append({"xs": [p.get(x, math.nan) for p in pts],
                       "ys": [p.get(y, math.nan) for p in pts],
                       "tips": [_tip(p, table.columns, digits, (x, y)) for p in pts],
                       "cls": "series" if name != "vapour" else "series2",
                       "name": f"saturated {name}" if name else ""})
    return svgchart.chart(series, labels[x], labels[y], chart_id="chart",
                          title=f"{labels[y]} against {labels[x]}")


def page(table):
    """The whole page of a computed (or refused) query."""
    q, errors = table.query, table.errors
    units = webcalc.Units(q)
    digits = int(q["digits"]) if "digits" not in errors else int(webcalc.DEFAULTS["digits"])
    kind_q = webcalc._KIND_QUANTITIES[q["kind"] if q["kind"] in webcalc.KINDS else "isobar"]
    fixed_label = ({"P": "P", "T": "T", "D": units.density_label()}.get(kind_q[0], "")
                   + (f" [{units.name(kind_q[0])}]" if kind_q[0] else ""))
    range_label = f"{kind_q[1]} [{units.name(kind_q[1])}]"
    pair = q["pair"] if q["pair"] in webcalc.PAIRS else "PT"
    form = [
        '<form method="get" action="/" id="query" novalidate>',
        _field_row('<label for="f-mode">calculate</label>',
                   _select("mode", [("series", "a series"), ("state", "a single state")],
                           q["mode"]),
                   '<label for="f-equation">equation</label>',
                   _select("equation", [("library", "the library's own"),
                                        ("iapws2017", "IAPWS-2017")], q["equation"]),
                   f'<span class="error" id="e-mode">{escape(errors.get("mode", ""))}</span>'),
        '<fieldset id="state-fields"><legend>single state</legend>',
        _field_row('<label for="f-pair">given</label>',
                   _select("pair", [(p, p) for p in webcalc.PAIRS], pair),
                   '<label for="f-phase">phase</label>',
                   _select("phase", [(p, p) for p in ("automatic", "liquid", "vapour")],
                           q["phase"])),
        _field_row(_input("a", q, errors, _letter_label(pair[0], units)),
                   _input("b", q, errors, _letter_label(pair[1], units))),
        "</fieldset>",
        '<fieldset id="series-fields"><legend>series</legend>',
        _field_row('<label for="f-kind">kind</label>',
                   _select("kind", list(webcalc.KINDS.items()), q["kind"]),
                   f'<span class="error" id="e-kind">{escape(errors.get("kind", ""))}</span>'),
        _field_row(_input("fixed", q, errors, "at " + fixed_label if kind_q[0] else
                          "(not used)")),
        _field_row(_input("start", q, errors, "from " + range_label),
                   _input("stop", q, errors, "to"), _input("step", q, errors, "step")),
        f'<p class="note">At most {webcalc.MAX_ROWS} rows; the saturated liquid and vapour '
        "are inserted where the series crosses the saturation line.</p>",
        "</fieldset>",
        '<fieldset id="unit-fields"><legend>units and digits</legend>',
        _field_row(*[f'<label for="f-{name}">{text}</label>'
                     + _select(name, [(k, v[0]) for k, v in webcalc.UNITS[name].items()],
                               q[name])
                     for name, text in (("ut", "temperature"), ("up", "pressure"),
                                        ("ud", "density or volume"), ("ue", "energy"))],
                   _input("digits", q, errors, "significant digits")),
        "</fieldset>",
    ]
    columns = table.columns
    if q["mode"] == "series" and columns:
        x, y = _chart_keys(table, q)
        opts = [(key, f"{label} [{unit}]") for key, label, unit in columns]
        form.append(_field_row('<label for="f-x">chart: x</label>', _select("x", opts, x),
                               '<label for="f-y">y</label>', _select("y", opts, y)))
    else:
        form.append(f'<input type="hidden" name="x" value="{escape(q["x"])}">'
                    f'<input type="hidden" name="y" value="{escape(q["y"])}">')
    form.append('<div class="row"><button type="submit" id="calculate">Calculate</button></div>'
                "</form>")
    body = []
    if table.message:
        body.append(f'<p class="message" id="message">{escape(table.message)}</p>')
    elif errors:
        body.append('<p class="message" id="message">Some fields need a look: see the '
                    "messages beside them.</p>")
    if table.rows:
        query = urllib.parse.urlencode({k: q[k] for k in webcalc.DEFAULTS})
        body.append(f'<p><a id="csv" href="/csv?{escape(query)}" download="hwprops.csv">'
                    "Download this table as CSV</a></p>")
        head = "".join(f"<th>{escape(h)}</th>" for h in table.header)
        rows = "".join("<tr>" + "".join(f"<td>{escape(c)}</td>" for c in r) + "</tr>"
                       for r in table.rows)
        body.append(f'<div class="scroll"><table id="results"><thead><tr>{head}</tr></thead>'
                    f"<tbody>{rows}</tbody></table></div>")
        charts = ([_column_chart(table, q, digits)] if q["mode"] == "series" else [])
        charts += _diagrams(table, q, units, digits)
        body.append('<div class="charts">' + "".join(charts) + "</div>")
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>Heavy water properties</title>"
            '<link rel="stylesheet" href="/assets/style.css"></head><body>'
            "<h1>Heavy water (D<sub>2</sub>O) properties</h1>"
            + "".join(form) + "".join(body)
            + '<div id="tip" role="tooltip" hidden></div>'
            '<script src="/assets/app.js"></script></body></html>\n')


# ---- the server --------------------------------------------------------------------------------

class Handler(BaseHTTPRequestHandler):
    server_version = "hwprops"
    sys_version = ""
    protocol_version = "HTTP/1.1"
    timeout = CLIENT_TIMEOUT

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if self.server.verbose:
            super().log_message(format, *args)

    def _send(self, status, body, kind="text/plain; charset=utf-8", head=False, extra=()):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-store" if not kind.startswith(("text/css",
                                                                              "text/javascript"))
                         else "max-age=300")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if not head:
            self.wfile.write(data)

    def send_error(self, code, message=None, explain=None):
        # The base class's own refusals (a request line too long, a bad version, an unknown
        # method) answered as ours are: plain text with the reason, the connection closed.
        self.close_connection = True
        try:
            self._send(code, f"{code} {message or HTTPStatus(code).phrase}\n",
                       extra=(("Connection", "close"),))
        except OSError:
            pass

    def do_HEAD(self):
        self._answer(head=True)

    def do_GET(self):
        self._answer(head=False)

    def _refuse_method(self):
        self.close_connection = True
        self._send(HTTPStatus.METHOD_NOT_ALLOWED, "405 only GET and HEAD are served\n",
                   extra=(("Allow", "GET, HEAD"), ("Connection", "close")))

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _refuse_method

    def _answer(self, head):
        try:
            if self.headers.get("Content-Length", "0").strip() not in ("", "0") or \
                    "Transfer-Encoding" in self.headers:
                # The body is never read: the connection cannot be reused after it.
                self.close_connection = True
                raise BadRequest("a GET request carries no body")
            path, query = _query_of(self.path)
        except BadRequest as e:
            self._send(HTTPStatus.BAD_REQUEST, f"400 {e}\n", head=head)
            return
        if path.startswith("/assets/"):
            found = self.server.assets.get(path[len("/assets/"):])
            if found is None:
                self._send(HTTPStatus.NOT_FOUND, "404 no such file\n", head=head)
            else:
                self._send(HTTPStatus.OK, found[0], found[1], head=head)
            return
        if path == "/favicon.ico":
            self._send(HTTPStatus.NO_CONTENT, b"", head=head)
            return
        if path not in ("/", "/csv"):
            self._send(HTTPStatus.NOT_FOUND, "404 no such page: / is the calculator\n",
                       head=head)
            return
        if not self.server.slots.acquire(timeout=QUEUE_TIMEOUT):
            self._send(HTTPStatus.SERVICE_UNAVAILABLE, "503 busy: try again\n", head=head)
            return
        try:
            table = webcalc.compute(query)
            if path == "/csv":
                if table.errors or not table.rows:
                    reasons = "".join(f"{name}: {text}\n" for name, text in table.errors.items())
                    self._send(HTTPStatus.BAD_REQUEST, "400 no table for this query\n" + reasons
                               + (table.message + "\n" if table.message else ""), head=head)
                else:
                    self._send(HTTPStatus.OK, table.csv(), "text/csv; charset=utf-8", head=head,
                               extra=(("Content-Disposition",
                                       'attachment; filename="hwprops.csv"'),))
                return
            status = HTTPStatus.BAD_REQUEST if table.errors else HTTPStatus.OK
            # The page runs its own script and style only: text a query brings in can never
            # run, even were it to slip past the escaping.
            self._send(status, page(table), "text/html; charset=utf-8", head=head,
                       extra=(("Content-Security-Policy",
                               "default-src 'self'; frame-ancestors 'none'"),))
        except Exception:  # a fault of ours: logged here, never shown to the client
            traceback.print_exc(file=sys.stderr)
            self.close_connection = True
            self._send(HTTPStatus.INTERNAL_SERVER_ERROR, "500 internal error (see the server's "
                       "log)\n", head=head)
        finally:
            self.server.slots.release()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    # Python's default of 5 refuses connections under a burst of clients.
    request_queue_size = 128

    def __init__(self, address, verbose=False, workers=None):
        super().__init__(address, Handler)
        self.assets = _load_assets()
        self.verbose = verbose
        # Calculations run side by side up to one per processor; the rest wait their turn.
        self.slots = threading.BoundedSemaphore(workers or os.cpu_count() or 2)

    @property
    def url(self):
        host, port = self.server_address[:2]
        return f"http://{'[' + host + ']' if ':' in host else host}:{port}/"


class Server6(Server):
    address_family = socket.AF_INET6


def make_server(host="127.0.0.1", port=DEFAULT_PORT, verbose=False):
    """A Server bound to host:port (port 0: a free one; its url names it); an IPv6 address
    such as ::1 takes an IPv6 socket."""
    return (Server6 if ":" in host else Server)((host, port), verbose=verbose)


def _loopback(host):
    return host in ("localhost", "::1") or host.startswith("127.")


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m hwprops serve",
                                description="The heavy-water property calculator in the "
                                            "browser, served from this machine.")
    p.add_argument("--host", default="127.0.0.1",
                   help="address to listen on (default 127.0.0.1: this machine only)")
    p.add_argument("--port", type=int, default=DEFAULT_PORT,
                   help=f"port (default {DEFAULT_PORT}; 0: any free port)")
    p.add_argument("--open", action="store_true", help="open the page in the web browser")
    p.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = p.parse_args(argv)
    if not 0 <= args.port <= 65535:
        p.error("--port must be 0 to 65535")
    try:
        server = make_server(args.host, args.port, verbose=args.verbose)
    except OSError as e:
        sys.stderr.write(f"hwprops serve: cannot listen on {args.host}:{args.port}: "
                         f"{e.strerror or e}\n")
        return 2
    if not _loopback(args.host):
        sys.stderr.write("hwprops serve: listening beyond this machine; the page has no "
                         "authentication, anyone who reaches the port can use it\n")
    sys.stderr.write(f"hwprops serve: {server.url} (Ctrl-C stops)\n")
    sys.stderr.flush()
    if args.open:
        threading.Thread(target=webbrowser.open, args=(server.url,), daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
