#!/usr/bin/env bash
# Runs both programs on the end-to-end expected files and compares standard output, standard error,
# the calculator's printer file and the exit status byte for byte, as the end-to-end tests do:
#   tests/e2e_files.sh [--runner "qemu-aarch64"] HWTABLES HWCALC
# The runner (an emulator) starts each program; without one they run directly. The exit status is
# 1 where the expected standard error holds a report, else 0. The terminal fixtures
# (terminal_*) need a real terminal or an in-process run and are left to the test suite.
set -euo pipefail

runner=()
if [ "${1:-}" = "--runner" ]; then
  read -r -a runner <<< "$2"
  shift 2
fi
if [ $# -ne 2 ]; then
  echo "usage: $0 [--runner COMMAND] HWTABLES HWCALC" >&2
  exit 2
fi
hwtables=$(realpath "$1")
hwcalc=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/tests/data
# A printer setting whose directory does not exist, as the calculator's fixture expects it.
unopenable=/nonexistent-hwcalc-dir/listing.prn

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
checked=0

# compare WHAT EXPECTED ACTUAL CASE
compare() {
  if ! cmp -s "$2" "$3"; then
    echo "FAIL $4: $1 differs from $2" >&2
    cmp "$2" "$3" >&2 || true
    failed=$((failed + 1))
  fi
}

check_status() {
  local want=0
  [ -s "$1" ] && want=1
  if [ "$2" -ne "$want" ]; then
    echo "FAIL $3: exit status $2, expected $want" >&2
    failed=$((failed + 1))
  fi
}

for err in "$data"/hwtables/*.err; do
  name=$(basename "$err" .err)
  base=$data/hwtables/$name
  input=$base.in
  # The shipped example input has its expected files here, its input in examples/.
  [ "$name" = examples_sets ] && input=$root/examples/sets.txt
  status=0
  "${runner[@]}" "$hwtables" < "$input" > "$scratch/out" 2> "$scratch/err" || status=$?
  compare "standard output" "$base.out" "$scratch/out" "hwtables/$name"
  compare "standard error" "$base.err" "$scratch/err" "hwtables/$name"
  check_status "$base.err" "$status" "hwtables/$name"
  checked=$((checked + 1))
done

for err in "$data"/hwcalc/*.err; do
  name=$(basename "$err" .err)
  case "$name" in terminal_*) continue ;; esac
  base=$data/hwcalc/$name
  work=$scratch/hwcalc_$name
  mkdir "$work"
  printer=$work/printer.prn
  grep -q "$unopenable" "$base.err" && printer=$unopenable
  status=0
  (cd "$work" && HWCALC_PRINTER=$printer "${runner[@]}" "$hwcalc" < "$base.in" \
    > "$work/out" 2> "$work/err") || status=$?
  compare "standard output" "$base.out" "$work/out" "hwcalc/$name"
  compare "standard error" "$base.err" "$work/err" "hwcalc/$name"
  check_status "$base.err" "$status" "hwcalc/$name"
  if [ "$printer" != "$unopenable" ]; then
    compare "printer file" "$base.printer" "$printer" "hwcalc/$name"
  fi
  checked=$((checked + 1))
done

if [ "$failed" -ne 0 ]; then
  echo "$failed differences in $checked runs" >&2
  exit 1
fi
echo "$checked runs, every byte as expected"
