#!/usr/bin/env bash
# Load run of hwtables: 100,000, 300,000 and 1,000,000 input sets (or the counts given), each run
# checked for completion (status 0, the stop text, one row per set in Table 1 with the set numbers
# in order, asterisks from 1,000,000 on, where the number no longer fits its six columns, and one
# row per set in Tables 2 to 6 and the closing block), with its peak resident
# memory and time. Prints the memory per set from the growth between the smallest and the largest
# run. Not part of `make test` (the largest run writes about 1 GB to a pipe and takes half a
# minute); the 200,000-set check runs there as tests/hwtables_load_test.cpp.
#
#   tests/tools/load_test.sh [path/to/hwtables] [counts...]
#   tests/tools/load_test.sh build/hwtables/hwtables 100000 300000 1000000
set -euo pipefail
cd "$(dirname "$0")/../.."
exe="${1:-build/hwtables/hwtables}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100000 300000 1000000)
[ -x "$exe" ] || { echo "no executable $exe (build it first: make build)" >&2; exit 1; }

python3 - "$exe" "${counts[@]}" <<'EOF'
import os
import subprocess
import sys
import tempfile
import time

exe = sys.argv[1]
counts = [int(c) for c in sys.argv[2:]]
SET = b"4 0 1.0E5 150.0 0.0 1.9\n"


def run(count):
    """One run on count sets: (peak RSS in KiB, seconds), after checking every page."""
    with tempfile.TemporaryFile() as given:
        given.write(SET * count)
        given.seek(0)
        start = time.monotonic()
        child = subprocess.Popen([exe], stdin=given, stdout=subprocess.PIPE)
        rows = {p: 0 for p in range(7)}
        page, closing, out_of_order, last = 0, False, 0, b""
        pending = b""
        while True:
            chunk = child.stdout.read(1 << 20)
            if not chunk:
                break
            lines = (pending + chunk).split(b"\r\n")
            pending = lines.pop()
            for line in lines:
                if len(line) >= 9 and line[-9:-1] == b"PAGE :  ":
                    page = line[-1] - ord("0")
                    continue
                if b"ISENTROPIC EXPANSION COEFFICIENT" in line:
                    closing = True
                    continue
                if line:
                    last = line
                if closing:
                    rows[0] += len(line) == 81
                elif 1 <= page <= 5 and len(line) == 129:
                    rows[page] += 1
                    # The set number is printed in six columns: from 1,000,000 on it is asterisks.
                    number = rows[1]
                    shown = b"%6d" % number if number < 1000000 else b"******"
                    if page == 1 and line[123:] != shown:
                        out_of_order += 1
                elif page == 6 and len(line) == 108:
                    rows[6] += 1
        if pending:
            last = pending
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.monotonic() - start
    problems = []
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        problems.append("exit status %r" % status)
    if last != b"Stop - Program terminated.":
        problems.append("last line %r" % last[:60])
    for p in range(7):
        if rows[p] != count:
            problems.append("%s has %d rows" % ("closing block" if p == 0 else "Table %d" % p, rows[p]))
    if out_of_order:
        problems.append("%d Table 1 rows out of order" % out_of_order)
    return usage.ru_maxrss, seconds, problems


results = []
failed = False
for count in counts:
    rss, seconds, problems = run(count)
    results.append((count, rss))
    state = "ok" if not problems else "FAILED: " + "; ".join(problems)
    failed = failed or bool(problems)
    print("%9d sets: peak RSS %8.1f MiB, %6.1f s, %s" % (count, rss / 1024, seconds, state))
if len(results) >= 2:
    (n0, r0), (n1, r1) = results[0], results[-1]
    print("memory per set: %.0f bytes (peak RSS growth from %d to %d sets)"
          % ((r1 - r0) * 1024 / (n1 - n0), n0, n1))
sys.exit(1 if failed else 0)
EOF
