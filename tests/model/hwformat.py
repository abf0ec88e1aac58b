"""Independent model of the formatted record writer and the unit line state.

Renders values into fixed-width fields (I, E, D, F, A), walks a format in the
layout notation (literals, nX, /, n( ... ), the continue item \\, format
reversion), assembles records with pending blanks, and turns each record into
the bytes a device unit writes: carriage control from the record's first
character and the unit's line state (line open, continue pending).  Also the
line-state changes of a read on a device unit and the bytes of the program end,
so that a whole program's output can be rebuilt byte for byte.

Decimal digits come from a correctly rounded 16-digit conversion ('%.15e'),
trailing zeros dropped, then rounded half-up on that digit string, so 2.675 to
three digits gives 268 and 5.0E-7 in F14.6 gives .000001.

Example:
    >>> exponent_field(101325.0, 20, 8, "E")
    '       .10132500E+06'
    >>> u = Unit()
    >>> _ = write(u, '(/, 10X, "SELECT ONE", /)', [])
    >>> bytes(u.out)
    b'\\r\\n         SELECT ONE\\r\\n'
"""

import math

CRLF = b"\r\n"
STOP_TEXT = b"Stop - Program terminated."

# Bytes written before a record's text, by its control character.
SPACING = {
    "0": b"\r\n\r\n",
    "1": b"\r\n\x0c\x08 \r",
    "+": b"\r",
}
SPACING_DEFAULT = CRLF


class FormatError(Exception):
    """A run-time error of an output statement; number is its error number."""

    def __init__(self, number, message):
        super().__init__("F%04d: %s" % (number, message))
        self.number = number


# ---------------------------------------------------------------------------
# Field rendering
# ---------------------------------------------------------------------------


def decimal_digits(x):
    """(digits, p) with |x| = 0.d1d2... * 10**p, at most 16 digits, trailing zeros dropped.

    Zero of either sign gives ("0", 0).  Example: decimal_digits(273.15) == ("27315", 3).
    """
    if x == 0.0:
        return "0", 0
    text = "%.15e" % abs(x)
    mantissa, exponent = text.split("e")
    digits = mantissa.replace(".", "").rstrip("0")
    return digits, int(exponent) + 1


def round_digits(digits, p, n):
    """Half-up rounding of a digit string to n >= 1 significant digits; (digits, p), padded with zeros."""
    if len(digits) <= n:
        return digits + "0" * (n - len(digits)), p
    kept = digits[:n]
    if digits[n] >= "5":
        value = int(kept) + 1
        if len(str(value)) > n:
            return "1" + "0" * (n - 1), p + 1
        return str(value).rjust(n, "0"), p
    return kept, p


def _non_finite_text(x):
    if math.isnan(x):
        return "NaN"
    return "-Inf" if x < 0.0 else "Inf"


def _justify(text, w):
    if len(text) > w:
        return "*" * w
    return " " * (w - len(text)) + text


def integer_text(x):
    return str(int(x))


def integer_field(x, w):
    """Iw: x right-justified in w columns, asterisks when it needs more.

    Example: integer_field(-42, 5) == '  -42'.
    """
    return _justify(integer_text(x), w)


def exponent_text(x, d, letter="E"):
    """The text of Ew.d (letter "E") or Dw.d (letter "D") without leading blanks."""
    if not math.isfinite(x):
        return _non_finite_text(x)
    digits, p = decimal_digits(x)
    if x == 0.0:
        digits, p = "0" * d, 0
    elif d > 0:
        digits, p = round_digits(digits, p, d)
    else:
        digits = ""
    sign = "-" if x < 0.0 else ""
    esign = "-" if p < 0 else "+"
    if -99 <= p <= 99:
        exponent = "%s%s%02d" % (letter, esign, abs(p))
    else:
        # Three-digit exponents leave the letter out.
        exponent = "%s%03d" % (esign, abs(p))
    return sign + "." + digits + exponent


def exponent_field(x, w, d, letter="E"):
    """Ew.d / Dw.d field.  Example: exponent_field(-0.00123, 15, 8, "D") == ' -.12300000D-02'."""
    return _justify(exponent_text(x, d, letter), w)


def fixed_text(x, d):
    """The text of Fw.d without leading blanks."""
    if not math.isfinite(x):
        return _non_finite_text(x)
    digits, p = decimal_digits(x)
    n = p + d
    if x == 0.0 or n < 0:
        units = 0
    elif n == 0:
        units = 1 if digits[0] >= "5" else 0
    else:
        kept = digits[:n].ljust(n, "0")
        units = int(kept)
        if len(digits) > n and digits[n] >= "5":
            units += 1
    scale = 10 ** d
    whole = units // scale
    frac = units % scale
    # A negative value keeps its sign even when it rounds to zero.
    sign = "-" if x < 0.0 else ""
    whole_text = str(whole) if whole > 0 else ""
    if d == 0 and whole == 0:
        whole_text = "0"
    frac_text = str(frac).rjust(d, "0") if d > 0 else ""
    return sign + whole_text + "." + frac_text


def fixed_field(x, w, d):
    """Fw.d field.  Example: fixed_field(-2.5e-7, 14, 6) == '      -.000000'."""
    return _justify(fixed_text(x, d), w)


# ---------------------------------------------------------------------------
# Format notation
# ---------------------------------------------------------------------------
# Items: ("lit", text), ("X", n), ("/",), ("\\",), ("I", w), ("E", w, d),
# ("D", w, d), ("F", w, d), ("A",), ("group", n, [items]).

DATA_KINDS = ("I", "E", "D", "F", "A")


def _tokens(notation):
    i = 0
    n = len(notation)
    while i < n:
        c = notation[i]
        if c in " \t\n,":
            i += 1
        elif c == '"':
            j = i + 1
            text = []
            while True:
                if j >= n:
                    raise ValueError("unterminated literal in " + notation)
                if notation[j] == '"':
                    if j + 1 < n and notation[j + 1] == '"':
                        text.append('"')
                        j += 2
                        continue
                    break
                text.append(notation[j])
                j += 1
            yield ("lit", "".join(text))
            i = j + 1
        elif c in "()/\\":
            yield (c,)
            i += 1
        elif c.isdigit():
            j = i
            while j < n and notation[j].isdigit():
                j += 1
            yield ("num", int(notation[i:j]))
            i = j
        elif c.upper() in "XIEDFA":
            j = i + 1
            while j < n and (notation[j].isdigit() or notation[j] == "."):
                j += 1
            yield ("desc", c.upper(), notation[i + 1:j])
            i = j
        else:
            raise ValueError("unexpected %r in format %s" % (c, notation))


def parse(notation):
    """Item list of a format written in the layout notation (outer parentheses optional).

    Example: parse('(7(D15.8, 2X), I4)') ==
        [("group", 7, [("D", 15, 8), ("X", 2)]), ("I", 4)]
    """
    tokens = list(_tokens(notation))
    if tokens and tokens[0] == ("(",) and _outer_closes_at_end(tokens):
        tokens = tokens[1:-1]
    pos = 0

    def items_until_close(top):
        nonlocal pos
        out = []
        while pos < len(tokens):
            tok = tokens[pos]
            if tok[0] == ")":
                if top:
                    raise ValueError("unbalanced ) in " + notation)
                pos += 1
                return out
            if tok[0] == "lit":
                out.append(("lit", tok[1]))
                pos += 1
            elif tok[0] in ("/", "\\"):
                out.append((tok[0],))
                pos += 1
            elif tok[0] == "(":
                pos += 1
                out.append(("group", 1, items_until_close(False)))
            elif tok[0] == "num":
                count = tok[1]
                nxt = tokens[pos + 1] if pos + 1 < len(tokens) else None
                if nxt == ("(",):
                    pos += 2
                    out.append(("group", count, items_until_close(False)))
                elif nxt is not None and nxt[0] == "desc" and nxt[1] == "X" and nxt[2] == "":
                    out.append(("X", count))
                    pos += 2
                else:
                    raise ValueError("a count must precede X or ( in " + notation)
            elif tok[0] == "desc":
                out.append(_descriptor(tok[1], tok[2], notation))
                pos += 1
            else:
                raise ValueError("unexpected token in " + notation)
        if not top:
            raise ValueError("unbalanced ( in " + notation)
        return out

    return items_until_close(True)


def _outer_closes_at_end(tokens):
    depth = 0
    for k, tok in enumerate(tokens):
        if tok == ("(",):
            depth += 1
        elif tok == (")",):
            depth -= 1
            if depth == 0:
                return k == len(tokens) - 1
    return False


def _descriptor(letter, size, notation):
    if letter == "A":
        if size:
            raise ValueError("A takes no width here: " + notation)
        return ("A",)
    if letter == "I":
        return ("I", int(size))
    if letter == "X":
        raise ValueError("X needs a count in " + notation)
    w, d = size.split(".")
    return (letter, int(w), int(d))


def _compile(items):
    """Flat program of a parsed format, and the reversion point."""
    prog = []
    reversion = 0

    def emit(seq, top):
        nonlocal reversion
        for item in seq:
            if item[0] == "group":
                open_index = len(prog)
                if top:
                    reversion = open_index
                prog.append(("open", item[1]))
                emit(item[2], False)
                prog.append(("close", open_index))
            else:
                prog.append(item)

    emit(items, True)
    prog.append(("end",))
    return prog, reversion


def _render(item, value):
    kind = item[0]
    if isinstance(value, str):
        if kind != "A":
            raise FormatError(6205, "a character string met a data item other than A")
        return value
    if isinstance(value, float):
        if kind not in ("E", "D", "F"):
            raise FormatError(6206, "a double met a data item other than E, D or F")
        if kind == "F":
            return fixed_field(value, item[1], item[2])
        return exponent_field(value, item[1], item[2], kind)
    if isinstance(value, int):
        if kind != "I":
            raise FormatError(6207, "an integer met a data item other than I")
        return integer_field(value, item[1])
    raise TypeError("values are int, float or str")


def records(notation, values):
    """Walk one output statement: (list of record strings, continue seen).

    notation: a format string or a parsed item list; values: ints, floats, strs.
    Example: records('(2(A, E20.8, /, 10X))', ["P= ", 1.0e6, "U= ", 2.0e3])[0] ==
        ['P=        .10000000E+07', '          U=        .20000000E+04', '']
    """
    items = parse(notation) if isinstance(notation, str) else notation
    prog, reversion = _compile(items)
    has_data = any(op[0] in DATA_KINDS for op in prog)
    if values and not has_data:
        raise FormatError(6206 if isinstance(values[0], float) else
                          6207 if isinstance(values[0], int) else 6205,
                          "values left over for a format without data items")
    out = []
    record = []
    pending = 0
    stack = []
    continue_seen = False
    pos = 0
    vi = 0

    def append(text):
        nonlocal pending
        if text:
            record.append(" " * pending)
            record.append(text)
            pending = 0

    def end_record():
        nonlocal pending
        out.append("".join(record))
        record.clear()
        pending = 0

    while True:
        op = prog[pos]
        kind = op[0]
        if kind == "lit":
            append(op[1])
            pos += 1
        elif kind == "X":
            pending += op[1]
            pos += 1
        elif kind == "/":
            end_record()
            pos += 1
        elif kind == "open":
            stack.append([pos + 1, op[1]])
            pos += 1
        elif kind == "close":
            top = stack[-1]
            top[1] -= 1
            if top[1] > 0:
                pos = top[0]
            else:
                stack.pop()
                pos += 1
        elif kind == "\\":
            if vi >= len(values):
                continue_seen = True
            pos += 1
        elif kind in DATA_KINDS:
            if vi >= len(values):
                break
            text = _render(op, values[vi])
            vi += 1
            if kind != "A":
                # Right-justification: the field's leading blanks are owed like a skip.
                stripped = text.lstrip(" ")
                pending += len(text) - len(stripped)
                text = stripped
            append(text)
            pos += 1
        else:
            if vi >= len(values):
                break
            # Format reversion: the record ends and the walk resumes at the
            # last outermost group (its count afresh), or at the first item.
            end_record()
            pos = reversion
            stack = []
    end_record()
    return out, continue_seen


# ---------------------------------------------------------------------------
# Units and carriage control
# ---------------------------------------------------------------------------


class Unit:
    """A device unit: the bytes it has written and its line state.

    out: bytearray of everything written; records: the records handed over.
    """

    def __init__(self, name="CON"):
        self.name = name
        self.out = bytearray()
        self.records = []
        self.line_open = False
        self.continue_pending = False


def hand_over(unit, record):
    """Carriage control of one record on a device unit; appends its bytes to unit.out."""
    unit.records.append(record)
    if record == "":
        record = " "
    if unit.continue_pending:
        unit.out += record.encode("latin-1")
    else:
        control = record[0]
        if unit.line_open or control in ("1", "+"):
            unit.out += SPACING.get(control, SPACING_DEFAULT)
        elif control == "0":
            unit.out += CRLF
        unit.out += record[1:].encode("latin-1")
    unit.line_open = True
    unit.continue_pending = False


def write(unit, notation, values=()):
    """One output statement on a device unit; returns the records handed over.

    Example: write(Unit(), '(10X, A)', ["LIQUID PHASE "]) hands over one record of
    23 characters, printed as nine blanks and the text.
    """
    recs, continue_seen = records(notation, list(values))
    for rec in recs:
        hand_over(unit, rec)
    if continue_seen:
        unit.continue_pending = True
    return recs


def write_record(unit, record):
    """Hand over one ready-made record (the table program's prompt is written this way)."""
    hand_over(unit, record)


def read_begin(unit):
    """Line state before a read: a line end first unless the line is closed or continued."""
    if unit.line_open and not unit.continue_pending:
        unit.out += CRLF
    unit.continue_pending = False


def read_end(unit):
    """Line state after a read: the input's own line end closed the line."""
    unit.line_open = False


def read_hook(unit):
    """Both line-state changes of one read on a device unit (the unit that reads and writes)."""
    read_begin(unit)
    read_end(unit)


def close(unit):
    """Closing a device unit: a line end when its line is open."""
    if unit.line_open:
        unit.out += CRLF
        unit.line_open = False


def stop_bytes(line_open):
    """Bytes the stop text puts on standard output, given the console output unit's line state."""
    lead = CRLF if line_open else b""
    return lead + STOP_TEXT + CRLF


def stop(console, opened=()):
    """Program end: the stop text on the console, then every unit closed; returns the exit status 0.

    The stop text does not change the line state, so a console whose line is
    open gets a line end before the text and another when it is closed.
    """
    console.out += stop_bytes(console.line_open)
    for unit in opened:
        close(unit)
    close(console)
    return 0


def error_report(number, statement, unit_name, message):
    """Bytes of the run-time error report on standard error (statement: "WRITE", "READ" or "OPEN")."""
    text = "\r\nrun-time error F%04d: %s(%s)\r\n- %s\r\n" % (number, statement, unit_name, message)
    return text.encode("latin-1")
