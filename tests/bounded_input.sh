#!/usr/bin/env bash
# Both programs under a 256 MiB limit on their memory, on input whose lines are far longer than
# that: standard input of NUL bytes without end (/dev/zero), and an expected file's input with
# 300 MB of blanks after the values of its first line.
#   tests/bounded_input.sh HWTABLES HWCALC
# The endless line ends the program at once with the report of a value that goes on past the
# record limit, its bytes shown as '?'; the blanks, which follow the values the first read takes,
# are skipped as they are read, and the output is the expected file's byte for byte.
set -euo pipefail
hwtables=$(realpath "$1")
hwcalc=$(realpath "$2")
data=$(cd "$(dirname "$0")" && pwd)/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

fail() {
  echo "FAIL $*" >&2
  failed=$((failed + 1))
}

# The first line of FILE, 300 MB of blanks on the same line, then the rest of FILE.
padded() {
  head -n 1 "$1" | tr -d '\n'
  head -c 300000000 /dev/zero | tr '\0' ' '
  printf '\n'
  tail -n +2 "$1"
}

# The report both programs give for /dev/zero: their first read is of an integer.
report=$'\r\nrun-time error F6101: READ(CON)\r\n- the value "'
report+=$(printf '?%.0s' $(seq 40))
report+=$'..." goes on past the 65536 characters a line may hold\r\n'
printf '%s' "$report" > "$scratch/zero.err"

limit_kib=262144
for program in "$hwtables" "$hwcalc"; do
  name=$(basename "$program")
  status=0
  (ulimit -v $limit_kib && cd "$scratch" && HWCALC_PRINTER="$scratch/zero.prn" \
    timeout 120 "$program" < /dev/zero > "$scratch/out" 2> "$scratch/err") || status=$?
  [ "$status" -eq 1 ] || fail "$name < /dev/zero: exit status $status, expected 1"
  cmp -s "$scratch/zero.err" "$scratch/err" || fail "$name < /dev/zero: standard error differs"
done

status=0
(ulimit -v $limit_kib && padded "$data/hwtables/reference_states.in" |
  timeout 120 "$hwtables" > "$scratch/out" 2> "$scratch/err") || status=$?
[ "$status" -eq 0 ] || fail "hwtables, padded line: exit status $status"
cmp -s "$data/hwtables/reference_states.out" "$scratch/out" || fail "hwtables, padded line: output"
cmp -s "$data/hwtables/reference_states.err" "$scratch/err" || fail "hwtables, padded line: errors"

status=0
rm -f "$scratch/listing.prn"
(ulimit -v $limit_kib && padded "$data/hwcalc/reference_derivatives.in" |
  HWCALC_PRINTER="$scratch/listing.prn" timeout 120 "$hwcalc" > "$scratch/out" 2> "$scratch/err") ||
  status=$?
[ "$status" -eq 0 ] || fail "hwcalc, padded line: exit status $status"
base=$data/hwcalc/reference_derivatives
cmp -s "$base.out" "$scratch/out" || fail "hwcalc, padded line: output"
cmp -s "$base.err" "$scratch/err" || fail "hwcalc, padded line: errors"
cmp -s "$base.printer" "$scratch/listing.prn" || fail "hwcalc, padded line: printer file"

[ "$failed" -eq 0 ] || exit 1
echo "bounded input: both programs within ${limit_kib} KiB"
