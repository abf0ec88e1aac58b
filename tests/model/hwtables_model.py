"""Emulation of one whole run of the table report program hwtables, for checking its expected files.

It stands in for the program: standard input in, the exact bytes of standard output and standard error
and the exit status out. The numbers come from the team's independent model (hwmodel: the solver, the
relations and the table program's state substitutions), every record is rendered by the independent
record writer (hwformat) from the layout notation written out below, and the input is read by a small
list-directed reader of its own. Nothing here comes from the C++ program.

The streams are taken as redirected (a file or a pipe, as in the end-to-end tests): then the console has
two units, and a read leaves the output line state alone. With --terminal both streams count as a
terminal: one console unit reads and writes, and each read changes its line state (a line end before the
input when the line is open; the line closed after it). The terminal's echo of the typed input is not
part of the program's output and is not emulated.

    python3 hwtables_model.py [--terminal] < case.in > case.out 2> case.err; echo $?
    python3 hwtables_model.py --check DIR     # every DIR/*.in against its .out and .err
                                              # (terminal_*.in in terminal mode)

The reader covers what the input sets use: blanks, tabs, commas and line ends as separators, null values,
the slash, repeat counts r*v and r*, the end-of-file mark 0x1A at the end of a line, integer values
(also base#digits) and real constants with E, D or a bare sign as exponent.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hwformat  # noqa: E402
import hwmodel  # noqa: E402
import hwroots  # noqa: E402

# ---------------------------------------------------------------------------------------------------
# Layouts, in the notation of the record writer, copied from the program's documented layouts.

PROMPT = '(1X, "Please Enter K,L,VI1,VI2,VO1,VO2 (enter ^Z to quit)")'

PAGE_HEADERS = {
    1: '("1", 123X, "PAGE :  1", /, /, 1X, '
       '"TABLE  1 :  PROPERTIES FOR THE HEAVY WATER/VAPOUR SYSTEMS.", /, /)',
    2: '("1", 123X, "PAGE :  2", /, /, 1X, '
       '"TABLE  2 :  DERIVATIVES OF THE HELMHOLTZ FREE ENERGY.", /, /)',
    3: '("1", 123X, "PAGE :  3", /, /, 1X, '
       '"TABLE  3 :  DERIVATIVES OF THE HELMHOLTZ FREE ENERGY, SPECIFIC VOLUME AND PRESSURE.", /, /)',
    4: '("1", 123X, "PAGE :  4", /, /, 1X, '
       '"TABLE  4 :  DERIVATIVES OF PRESSURE AND ENTROPY.", /, /)',
    5: '("1", 123X, "PAGE :  5", /, /, 1X, '
       '"TABLE  5 :  DERIVATIVES OF ENTHALPY AND HEAT CAPACITIES AT CONSTANT PRESSURE AND CONSTANT '
       'VOLUME.", /, /)',
    6: '("1", 123X, "PAGE :  6", /, /, 2X, "TABLE  6 :  INPUT DATA PROVIDED.", /, /)',
}

COLUMN_HEADERS = {
    1: '(" ", 3X, "T (DEG. C)", 9X, "P (PA)", 10X, "V (M3/KG)", 8X, "H (J/KG)", 9X, "U (J/KG)", 8X, '
       '"S (J/KG K)", 8X, "A (J/KG)", 8X, "L", 4X, "SET", /, 1X, 132("-"), /)',
    2: '(" ", 3X, "T (DEG. C)", 10X, "P (PA)", 14X, "Z", 16X, "Z1", 16X, "Z11", 15X, "Z12", 16X, '
       '"Z2", 10X, "SET", /, 1X, 132("-"), /)',
    3: '(" ", 3X, "T (DEG. C)", 10X, "P (PA)", 13X, "Z22", 13X, "DVDHCP", 12X, "DVDPCH", 12X, '
       '"DPDTCV", 12X, "DPDVCT", 9X, "SET", /, 1X, 132("-"), /)',
    4: '(" ", 3X, "T (DEG. C)", 10X, "P (PA)", 11X, "DPDVCS", 12X, "DSDTCV", 12X, "DSDPCT", 12X, '
       '"DSDPCV", 12X, "DSDVCP", 9X, "SET", /, 1X, 132("-"), /)',
    5: '(" ", 3X, "T (DEG. C)", 10X, "P (PA)", 11X, "DHDTCP", 12X, "DHDVCT", 12X, "DHDPCV", 14X, '
       '"CP", 17X, "CV", 10X, "SET", /, 1X, 132("-"), /)',
    6: '(" ", 8X, "SET #", 6X, "K", 6X, "L", 12X, "VI1", 17X, "VI2", 17X, "VO1", 17X, "VO2", /, 2X, '
       '115("-"), /)',
}

ROW_TABLE1 = '("0", 7(D15.8, 2X), I4, I6)'
ROW_TABLES_2_TO_5 = '("0", 7(D15.8, 3X), I3)'
ROW_TABLE6 = '("0", 9X, I3, 6X, I2, 5X, I3, 5X, 4(D15.8, 5X))'
CLOSING_HEADING = ('(5X, "ISENTROPIC EXPANSION COEFFICIENT", 5X, "JOULE THOMSON COEFFICIENT", 5X, '
                   '"ACOUSTIC VELOCITY", /)')
CLOSING_ROW = '(5X, D15.8, 17X, D15.8, 15X, D15.8)'

NO_CONVERGENCE = ('(/, 10X, "NO CONVERGENCE AFTER ", I5, " ITERATIONS", /, 10X, "VI1 =", F14.4, /, 10X, '
                  '"VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", '
                  'F14.6, /, 10X, "VNEW=", F14.6, /)')

# The derivative columns of Tables 3 to 5 and the closing block, by the model's keys.
TABLE_COLUMNS = {
    3: ('Z22', 'DVDHCP', 'DVDPCH', 'DPDTCV', 'DPDVCT'),
    4: ('DPDVCS', 'DSDTCV', 'DSDPCT', 'DSDPCV', 'DSDVCP'),
    5: ('DHDTCP', 'DHDVCT', 'DHDPCV', 'CP', 'CV'),
}

# The message text of the reader's run-time error reports, by number, from the value's text. The
# wording is the record library's own choice; the emulation copies the reports the fixtures raise so
# that whole standard error files compare.
READ_MESSAGES = {
    6103: lambda text: 'the value "%s" is not a number' % text,
}


def read_message(error):
    make = READ_MESSAGES.get(error.number)
    return make(error.text) if make else ''


class RunEnd(Exception):
    """The program's end: exit status and, for a run-time error, the report's number and message."""

    def __init__(self, status, error=None):
        super().__init__(status)
        self.status = status
        self.error = error


# ---------------------------------------------------------------------------------------------------
# List-directed reading of the input sets.

INT32_MIN, INT32_MAX = -2 ** 31, 2 ** 31 - 1
EOF_MARK = '\x1a'
REAL_RE = re.compile(r'^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+|[+-]\d+)?$')
INT_RE = re.compile(r'^[+-]?\d+$')
BASED_RE = re.compile(r'^([+-]?)(\d*)#(.*)$')


class EndOfInput(Exception):
    pass


class ReadError(Exception):
    def __init__(self, number, text=''):
        super().__init__(number)
        self.number = number
        self.text = text


def digit_value(ch):
    if ch.isdigit():
        return ord(ch) - ord('0')
    if ch.isalpha() and ch.isascii():
        return ord(ch.upper()) - ord('A') + 10
    return 99


def to_int32(text):
    if text[:1] in ("'", '(', '"'):
        raise ReadError(6504)
    based = BASED_RE.match(text)
    if based:
        sign, base_text, digits = based.groups()
        base = int(base_text) if base_text else 16
        if base < 2 or base > 36:
            raise ReadError(6303)
        if '#' in digits and base != 10:
            raise ReadError(6302)
        if not digits or any(digit_value(c) >= base for c in digits):
            raise ReadError(6101)
        value = int(digits, base)
        value = -value if sign == '-' else value
    elif INT_RE.match(text):
        value = int(text)
    else:
        raise ReadError(6101)
    if value < INT32_MIN or value > INT32_MAX:
        raise ReadError(6100)
    return value


def to_double(text):
    if text[:1] in ("'", '(', '"'):
        raise ReadError(6504)
    if len(text) > 100 or not REAL_RE.match(text):
        raise ReadError(6103)
    mantissa = REAL_RE.match(text).group(1)
    exponent = REAL_RE.match(text).group(2) or ''
    sign = '-' if text.startswith('-') else ''
    if exponent[:1] in 'EeDd' and exponent:
        exponent = exponent[1:]
    value = float(sign + mantissa + ('e' + exponent if exponent else ''))
    if value in (float('inf'), float('-inf')):
        raise ReadError(6104)
    return value


class Reader:
    """Reads one statement's values at a time from the lines of standard input."""

    SEPARATORS = ' \t,/'

    def __init__(self, data):
        text = data.decode('latin-1')
        self.lines = text.split('\n')
        if self.lines and self.lines[-1] == '':
            self.lines.pop()   # the line end of the last line, not one more empty line
        self.next_index = 0
        self.line = None       # the current line, or None before the first read
        self.pos = 0

    def _new_line(self):
        if self.next_index >= len(self.lines):
            raise EndOfInput()
        line = self.lines[self.next_index]
        self.next_index += 1
        if line.endswith('\r'):
            line = line[:-1]
        if line.endswith(EOF_MARK):
            raise EndOfInput()
        self.line, self.pos = line, 0

    def _peek(self):
        """The next character of the statement, reading lines as needed; '\n' stands for a line end."""
        if self.line is None:
            self._new_line()
        if self.pos < len(self.line):
            return self.line[self.pos]
        return '\n'

    def _skip_blanks(self):
        while True:
            ch = self._peek()
            if ch in ' \t':
                self.pos += 1
            elif ch == '\n':
                self._new_line()
            else:
                return

    def _token(self):
        start = self.pos
        while self.pos < len(self.line) and self.line[self.pos] not in self.SEPARATORS:
            self.pos += 1
        return self.line[start:self.pos]

    def read(self, kinds, previous):
        """One read statement into destinations of the given kinds ('i' or 'd'); returns the values.

        Destinations that get no value keep their previous values. Raises EndOfInput or ReadError.
        """
        values = list(previous)
        self.line = None           # every statement starts on a new line
        index = 0
        pending = []               # values of a repeat count still to hand out (None: null)
        after_value = False        # a value was just taken: one comma belongs to its separator
        while index < len(kinds):
            if pending:
                item = pending.pop(0)
                if item is not None:
                    values[index] = self._convert(kinds[index], item)
                index += 1
                continue
            self._skip_blanks()
            ch = self._peek()
            if ch == ',':
                self.pos += 1
                if after_value:
                    after_value = False
                    continue
                index += 1         # a null value: the destination keeps its value
                continue
            if ch == '/':
                break
            text = self._token()
            after_value = True
            star = text.find('*')
            if star > 0 and text[:star].isdigit():
                count = int(text[:star])
                if count < 1:
                    raise ReadError(6502)
                rest = text[star + 1:]
                if '*' in rest and rest.split('*')[0].isdigit():
                    raise ReadError(6503)
                pending = [rest if rest else None] * count
                continue
            values[index] = self._convert(kinds[index], text)
            index += 1
        return values

    @staticmethod
    def _convert(kind, text):
        try:
            return to_int32(text) if kind == 'i' else to_double(text)
        except ReadError as error:
            raise ReadError(error.number, text)


# ---------------------------------------------------------------------------------------------------
# The run.

def run(data, terminal=False):
    """Emulates the program on the bytes of standard input; returns (stdout, stderr, status)."""
    console = hwformat.Unit()
    errors = bytearray()
    solver = hwmodel.Solver()
    reader = Reader(data)
    sets = []
    variables = [0, 0, 0.0, 0.0, 0.0, 0.0]   # K, L, VI1, VI2, VO1, VO2: the read's destinations
    try:
        hwformat.write(console, PAGE_HEADERS[1], [])
        hwformat.write(console, COLUMN_HEADERS[1], [])
        while True:
            hwformat.write(console, PROMPT, [])
            if terminal:
                hwformat.read_begin(console)
            try:
                variables = reader.read('iidddd', variables)
            except EndOfInput:
                break
            except ReadError as error:
                raise RunEnd(1, error)
            finally:
                if terminal:
                    hwformat.read_end(console)
            K, L, VI1, VI2, VO1, VO2 = variables
            as_read = tuple(variables)
            VO1, VO2, z, L, report = solver.solve(K, VI1, VI2, VO1, VO2, L, hwmodel.TCW_TABLES)
            if isinstance(report, hwroots.NoValidState):
                hwformat.write(console, hwroots.NO_VALID_STATE, report.items())
            elif report is not None:
                hwformat.write(console, NO_CONVERGENCE, list(report))
            variables = [K, L, VI1, VI2, VO1, VO2]
            derived = hwmodel.relations(VO1, VO2, z)
            state = hwmodel.tables_state(K, VI1, VI2, VO1, VO2, z)
            number = len(sets) + 1
            sets.append((as_read, state, z, derived))
            hwformat.write(console, ROW_TABLE1,
                           [state['T'], state['P'], state['V'], state['H'], state['U'], state['S'],
                            state['A'], L, number])
        print_remaining_pages(console, sets)
        raise RunEnd(0)
    except RunEnd as end:
        if end.status == 0:
            hwformat.stop(console)
        else:
            errors += hwformat.error_report(end.error.number, 'READ', 'CON', read_message(end.error))
            hwformat.close(console)
        return bytes(console.out), bytes(errors), end.status


def print_remaining_pages(console, sets):
    for table in (2, 3, 4, 5, 6):
        hwformat.write(console, PAGE_HEADERS[table], [])
        hwformat.write(console, COLUMN_HEADERS[table], [])
        for number, (as_read, state, z, derived) in enumerate(sets, start=1):
            T, P = state['T'], state['P']
            if table == 2:
                Z, Z1, Z2, Z11, Z12, Z22 = z
                hwformat.write(console, ROW_TABLES_2_TO_5, [T, P, Z, Z1, Z11, Z12, Z2, number])
            elif table in TABLE_COLUMNS:
                columns = [z[5] if key == 'Z22' else derived[key] for key in TABLE_COLUMNS[table]]
                hwformat.write(console, ROW_TABLES_2_TO_5, [T, P] + columns + [number])
            else:
                K, L, VI1, VI2, VO1, VO2 = as_read
                hwformat.write(console, ROW_TABLE6, [number, K, L, VI1, VI2, VO1, VO2])
    hwformat.write(console, CLOSING_HEADING, [])
    for as_read, state, z, derived in sets:
        hwformat.write(console, CLOSING_ROW, [derived['ISENEX'], derived['DTDPCH'], derived['ACVEL']])


# ---------------------------------------------------------------------------------------------------

# Cases whose input lies outside the fixture directory.
OTHER_INPUTS = {
    'examples_sets': os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'examples',
                                  'sets.txt'),
}


def check(directory):
    """Compares the emulation of every DIR/*.in (and OTHER_INPUTS) with DIR/<case>.out and .err.

    A missing .err stands for an empty standard error. Prints one line per case.
    """
    cases = {name[:-3]: os.path.join(directory, name) for name in os.listdir(directory)
             if name.endswith('.in')}
    cases.update({name: path for name, path in OTHER_INPUTS.items()
                  if os.path.exists(os.path.join(directory, name + '.out'))})
    failures = 0
    for name in sorted(cases):
        base = os.path.join(directory, name)
        with open(cases[name], 'rb') as f:
            out, err, status = run(f.read(), terminal=name.startswith('terminal_'))
        verdict = []
        for suffix, got in (('.out', out), ('.err', err)):
            try:
                with open(base + suffix, 'rb') as f:
                    want = f.read()
            except FileNotFoundError:
                if suffix == '.err' and not got:
                    continue
                verdict.append(suffix + ' missing')
                continue
            if want != got:
                at = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b), min(len(want), len(got)))
                verdict.append('%s differs at byte %d' % (suffix, at))
        failures += bool(verdict)
        print('%-28s status %d  %s' % (name, status, ', '.join(verdict) or 'same'))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == '--check':
        return check(argv[2])
    out, err, status = run(sys.stdin.buffer.read(), terminal='--terminal' in argv[1:])
    sys.stdout.buffer.write(out)
    sys.stderr.buffer.write(err)
    return status


if __name__ == '__main__':
    sys.exit(main(sys.argv))
