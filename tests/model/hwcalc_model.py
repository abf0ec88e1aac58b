"""Emulation of one whole run of the interactive calculator hwcalc, for checking its expected files.

It stands in for the program: standard input in; the exact bytes of standard output, standard error and
the printer, and the exit status out. The numbers come from the team's independent model (hwmodel: the
solver, the relations and the calculator's U and H), every record is rendered by the independent record
writer (hwformat) from the layout notation written out below, and the input is read by a small
list-directed reader of its own. Nothing here comes from the C++ program.

Two console set-ups: redirected streams (two console units; a read leaves the output line state alone),
and both streams on a terminal (one shared unit; a read ends the output line, and the terminal echoes
every input line it hands over).

    python3 hwcalc_model.py [--terminal] < case.in > case.out 2> case.err
        # the printer bytes are appended to $HWCALC_PRINTER, or to hwcalc.prn when it is unset
    python3 hwcalc_model.py --generate DIR    # DIR/<case>.out, .err, .printer from DIR/<case>.in
    python3 hwcalc_model.py --check DIR       # every DIR/<case>.in against its .out, .err and .printer

The reader covers what the fixtures use: blanks, tabs, commas and line ends as separators, null values,
the slash, repeat counts r*v and r*, integers and real constants with E, D or a bare sign as exponent.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hwformat  # noqa: E402
import hwmodel  # noqa: E402
import hwroots  # noqa: E402

# ---------------------------------------------------------------------------------------------------
# Layouts, in the notation of the record writer, copied from the calculator's documented layouts.

MENU = ('(/, 10X, "SELECT ONE", /, /, 10X, "1-   P & U ", /, 10X, "2-   P & S ", /, 10X, '
        '"3-   H & P ", /, 10X, "4-   P & T ", /, 10X, "5-   P & V ", /, 10X, "6-   H & V ", /, 10X, '
        '"7-   U & V ", /)')
PROMPT = '(A, \\)'
SEVEN_EMPTY = '(/, /, /, /, /, /)'

SELECTION_PROMPT = " " * 20 + "ENTER THE NUMBER PLEASE = "
ESTIMATE_PROMPT = " Enter L,  and Estimates of (T,V)    L,T,V = "

# selection: (solver name, pair prompt, first label, second label)
SELECTIONS = {
    1: ("ZEPPU1", " Enter Pressure (Pa) & Internal Energy (j/kg)  P,U =    ", "P= ", "U= "),
    2: ("ZEPPS1", " Enter Pressure (Pa) & Entropy (j/kg K)   P,S =         ", "P= ", "S= "),
    3: ("ZEPHP1", " Enter Enthalpy (j/kg) & Pressure (Pa)   H,P =          ", "H= ", "P= "),
    4: ("ZEPPT1", " Enter Pressure (Pa) & Temperature (Deg.C)   P,T =      ", "P= ", "T= "),
    5: ("ZEPPV1", " Enter Pressure (Pa) & Volume (m3/kg)   P,V  =          ", "P= ", "V= "),
    6: ("ZEPHV1", " Enter Enthalpy (j/kg) & Volume (m3/kg)   H,V =         ", "H= ", "V= "),
    7: ("ZEPUV1", " Enter Internal Energy (j/kg) & Volume (m3/kg)   U,V =  ", "U= ", "V= "),
}

HEADING = '(/, 10X, A, /, 10X, "------", /)'
PHASE = '(10X, A)'
STATE = ('(/, 10X, 2(A, E20.8, /, 10X), /, 10X, " T= ", E20.8, /, 10X, " V= ", E20.8, /, 10X, " Z= ", '
         'E20.8, /, 10X, " S= ", E20.8, /, 10X, " P= ", E20.8, /, 10X, " H= ", E20.8, /, 10X, " U= ", '
         'E20.8, /, /, /)')
DERIVATIVES = ('(/, 10X, "DVDHCP           = ", E20.8, /, 10X, "DVDPCH           = ", E20.8, /, 10X, '
               '"DPDTCV           = ", E20.8, /, 10X, "DPDVCT           = ", E20.8, /, 10X, '
               '"DPDVCS           = ", E20.8, /, 10X, "DSDTCV           = ", E20.8, /, 10X, '
               '"DSDPCT           = ", E20.8, /, 10X, "DSDPCV           = ", E20.8, /, 10X, '
               '"DSDVCP           = ", E20.8, /, 10X, "DHDTCP           = ", E20.8, /, 10X, '
               '"DHDVCT           = ", E20.8, /, 10X, "DHDPCV           = ", E20.8, /, 10X, '
               '"DTDPCH           = ", E20.8, /, 10X, "ACOUSTIC VELOCITY= ", E20.8, /, 10X, '
               '"CP               = ", E20.8, /, 10X, "CV               = ", E20.8, /, 10X, '
               '"Isentropic expansion coefficient = ", E20.8, /, /, /, /)')
DERIVATIVE_KEYS = ("DVDHCP", "DVDPCH", "DPDTCV", "DPDVCT", "DPDVCS", "DSDTCV", "DSDPCT", "DSDPCV",
                   "DSDVCP", "DHDTCP", "DHDVCT", "DHDPCV", "DTDPCH", "ACVEL", "CP", "CV", "ISENEX")

NO_CONVERGENCE = ('(/, 10X, "NO CONVERGENCE AFTER ", I5, " ITERATIONS", /, 10X, "VI1 =", F14.4, /, 10X, '
                  '"VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", '
                  'F14.6, /, 10X, "VNEW=", F14.6, /)')

MAX_PASSES = 50

# Run-time error reports. The numbers and the layout of a report are fixed; the message wording is
# the record library's own choice, copied here so that whole standard-error files compare.
READ_MESSAGES = {
    6501: "the input ended while more values were expected",
}
# A printer setting that cannot be opened because its directory does not exist: the report's
# number (not found) and message, with the path opened.
OPEN_FAILURE = (6415, "cannot open the printer {path} for appending: No such file or directory (the "
                      "printer is the file or device named by the setting HWCALC_PRINTER, or "
                      "hwcalc.prn in the working directory when it is not set)")


# ---------------------------------------------------------------------------------------------------
# List-directed reading.

INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1
INTEGER = re.compile(r"[+-]?[0-9]+\Z")
REAL = re.compile(r"([+-]?)([0-9]+\.?[0-9]*|\.[0-9]+)(?:[EeDd]([+-]?[0-9]+)|([+-][0-9]+))?\Z")


class EndOfInput(Exception):
    pass


class ReadError(Exception):
    def __init__(self, number):
        super().__init__(number)
        self.number = number


def integer_value(text):
    if text[:1] in ("'", "("):
        raise ReadError(6504)
    if not INTEGER.match(text):
        raise ReadError(6101)
    value = int(text)
    if not INT32_MIN <= value <= INT32_MAX:
        raise ReadError(6100)
    return value


def real_value(text):
    if text[:1] in ("'", "("):
        raise ReadError(6504)
    m = REAL.match(text)
    if len(text) > 100 or not m:
        raise ReadError(6103)
    sign, mantissa, exp1, exp2 = m.groups()
    exponent = exp1 if exp1 is not None else exp2
    value = float(sign + mantissa + ("e" + exponent if exponent is not None else ""))
    if value in (float("inf"), float("-inf")):
        raise ReadError(6104)
    return value


class ListInput:
    """The input lines and the position in them; read() fills one statement's destinations.

    read(kinds, old) -> (values, lines): kinds is a list of int/float, old the destinations' previous
    values (kept on a null value or after a slash); lines are the raw input lines the read took, for
    the terminal's echo. Example: with the input "4 99\\n" read([int], [0]) gives ([4], ["4 99\\n"])
    and the next read starts on the next line.
    """

    def __init__(self, data):
        self.lines = data.decode("latin-1").splitlines(keepends=True)
        self.next = 0
        self.line = None
        self.pos = 0
        self.taken = []

    def _fetch_line(self):
        if self.next >= len(self.lines):
            raise EndOfInput()
        raw = self.lines[self.next]
        self.next += 1
        self.taken.append(raw)
        text = raw.rstrip("\n").rstrip("\r")
        if text.endswith("\x1a"):
            raise EndOfInput()
        self.line, self.pos = text, 0

    def _peek(self):
        """Next character, reading lines as needed; '\\n' stands for the line end."""
        if self.line is None:
            self._fetch_line()
        return self.line[self.pos] if self.pos < len(self.line) else "\n"

    def _advance(self):
        if self.pos < len(self.line):
            self.pos += 1
        else:
            self.line = None

    def _skip_blanks(self):
        while self._peek() in " \t\n":
            self._advance()

    def read(self, kinds, old):
        # Every read starts at a new line: whatever is left of the previous one is dropped.
        self.line = None
        self.taken = []
        values = list(old)
        comma_may_follow = False   # a comma after a blank-ended value belongs to its separator
        i = 0
        repeat = 0
        repeat_text = None
        while i < len(kinds):
            if repeat > 0:
                if repeat_text is not None:
                    values[i] = self._convert(kinds[i], repeat_text)
                repeat -= 1
                i += 1
                continue
            self._skip_blanks()
            ch = self._peek()
            if ch == ",":
                self._advance()
                if comma_may_follow:
                    comma_may_follow = False
                    self._skip_blanks()
                    ch = self._peek()
                    if ch == ",":
                        self._advance()
                        i += 1            # null value
                        continue
                else:
                    i += 1                # null value
                    continue
            if ch == "/":
                return values, self.taken
            start = self.pos
            while self._peek() not in " \t\n,/":
                self.pos += 1
            token = self.line[start:self.pos]
            if self._peek() == ",":
                self._advance()
                comma_may_follow = False
            else:
                comma_may_follow = True
            if "*" in token:
                count, rest = token.split("*", 1)
                if not count.isdigit() or int(count) < 1:
                    raise ReadError(6502)
                if "*" in rest:
                    raise ReadError(6503)
                repeat = int(count)
                repeat_text = rest if rest else None
                continue
            values[i] = self._convert(kinds[i], token)
            i += 1
        return values, self.taken

    @staticmethod
    def _convert(kind, text):
        return integer_value(text) if kind is int else real_value(text)


# ---------------------------------------------------------------------------------------------------
# The run.

class RunEnd(Exception):
    def __init__(self, status):
        super().__init__(status)
        self.status = status


class Calculator:
    """One run of the program over its devices: the console (one or two units), the printer, stderr."""

    def __init__(self, data, terminal=False, printer_open=True, printer_path="hwcalc.prn"):
        self.input = ListInput(data)
        self.terminal = terminal
        self.printer_open = printer_open
        self.printer_path = printer_path
        self.console = hwformat.Unit("CON")
        self.printer = hwformat.Unit("LPT1")
        self.stderr = bytearray()
        self.solver = hwmodel.Solver()
        self.opened = []

    # -- devices
    def read(self, kinds, old):
        if self.terminal:
            hwformat.read_begin(self.console)
        try:
            values, lines = self.input.read(kinds, old)
        except EndOfInput:
            self.fail(6501, "READ", "CON", READ_MESSAGES[6501])
        except ReadError as e:
            self.fail(e.number, "READ", "CON", READ_MESSAGES[e.number])
        if self.terminal:
            # The terminal echoes each line as it is typed, line end included.
            for line in lines:
                self.console.out += line.encode("latin-1")
            hwformat.read_end(self.console)
        return values

    def fail(self, number, statement, name, message):
        self.stderr += hwformat.error_report(number, statement, name, message)
        for unit in self.opened:
            hwformat.close(unit)
        hwformat.close(self.console)
        raise RunEnd(1)

    def stop(self):
        raise RunEnd(hwformat.stop(self.console, self.opened))

    # -- the program
    def body(self):
        # Open unit 3 on "LPT1" before anything else.
        if not self.printer_open:
            number, template = OPEN_FAILURE
            self.fail(number, "OPEN", "LPT1", template.format(path=self.printer_path))
        self.opened.append(self.printer)
        selection, vi1, vi2, L, T, V = 0, 0.0, 0.0, 0, 0.0, 0.0
        for _ in range(MAX_PASSES):
            hwformat.write(self.console, MENU, [])
            hwformat.write(self.console, PROMPT, [SELECTION_PROMPT])
            (selection,) = self.read([int], [selection])
            if selection < 1 or selection > 7:
                self.stop()
            name, pair_prompt, label1, label2 = SELECTIONS[selection]
            hwformat.write(self.console, SEVEN_EMPTY, [])
            hwformat.write(self.console, PROMPT, [pair_prompt])
            vi1, vi2 = self.read([float, float], [vi1, vi2])
            hwformat.write(self.console, SEVEN_EMPTY, [])
            hwformat.write(self.console, PROMPT, [ESTIMATE_PROMPT])
            L, T, V = self.read([int, float, float], [L, T, V])
            lsave = L
            T, V, z, L, report = self.solver.solve(selection, vi1, vi2, T, V, L, hwmodel.TCW_CALC)
            if isinstance(report, hwroots.NoValidState):
                hwformat.write(self.console, hwroots.NO_VALID_STATE, report.items())
            elif report is not None:
                hwformat.write(self.console, NO_CONVERGENCE, report)
            self.listing(selection, name, label1, label2, vi1, vi2, lsave, T, V, z)
        self.stop()

    def listing(self, selection, name, label1, label2, vi1, vi2, lsave, t, v, z):
        rel = hwmodel.relations(t, v, z)
        state = hwmodel.calculator_state(selection, vi1, vi2, t, v, z)
        phase = "LIQUID PHASE " if lsave == 100 else "VAPOUR PHASE "
        hwformat.write(self.printer, HEADING, [name])
        hwformat.write(self.printer, PHASE, [phase])
        hwformat.write(self.printer, STATE, [label1, vi1, label2, vi2, t, v, z[0], state["S"],
                                             state["P"], state["H"], state["U"]])
        hwformat.write(self.printer, DERIVATIVES, [rel[k] for k in DERIVATIVE_KEYS])

    def run(self):
        """(stdout bytes, stderr bytes, exit status, printer bytes)."""
        try:
            self.body()
        except RunEnd as end:
            status = end.status
        return bytes(self.console.out), bytes(self.stderr), status, bytes(self.printer.out)


def emulate(data, terminal=False, printer_open=True, printer_path="hwcalc.prn"):
    return Calculator(data, terminal, printer_open, printer_path).run()


# ---------------------------------------------------------------------------------------------------
# Cases: the settings a fixture runs under, beyond its standard input.

# case name -> printer setting that cannot be opened (the run must fail before the first prompt).
UNOPENABLE_PRINTER = {
    "printer_unopenable": "/nonexistent-hwcalc-dir/listing.prn",
}
# case name -> the dialogue is typed at a terminal (one shared console unit, echo).
TERMINAL = {"terminal_dialogue"}


def case_result(directory, case):
    with open(os.path.join(directory, case + ".in"), "rb") as f:
        data = f.read()
    if case in UNOPENABLE_PRINTER:
        return emulate(data, printer_open=False, printer_path=UNOPENABLE_PRINTER[case])
    return emulate(data, terminal=case in TERMINAL)


def cases(directory):
    return sorted(name[:-3] for name in os.listdir(directory) if name.endswith(".in"))


def main(argv):
    if len(argv) == 3 and argv[1] in ("--generate", "--check"):
        directory = argv[2]
        failed = 0
        for case in cases(directory):
            out, err, status, prn = case_result(directory, case)
            files = {".out": out, ".err": err, ".printer": prn}
            for ext, data in files.items():
                path = os.path.join(directory, case + ext)
                if argv[1] == "--generate":
                    with open(path, "wb") as f:
                        f.write(data)
                else:
                    with open(path, "rb") as f:
                        if f.read() != data:
                            print("DIFFERS: %s%s" % (case, ext))
                            failed += 1
            print("%-28s status %d" % (case, status))
        return 1 if failed else 0
    terminal = "--terminal" in argv[1:]
    data = sys.stdin.buffer.read()
    printer = os.environ.get("HWCALC_PRINTER") or "hwcalc.prn"
    opens = os.path.isdir(os.path.dirname(os.path.abspath(printer)))
    out, err, status, prn = emulate(data, terminal=terminal, printer_open=opens, printer_path=printer)
    if opens:
        with open(printer, "ab") as f:
            f.write(prn)
    sys.stdout.buffer.write(out)
    sys.stderr.buffer.write(err)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
