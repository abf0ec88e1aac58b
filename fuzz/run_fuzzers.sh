#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on) and
# runs each for a bounded time: the list-directed reader, a whole hwtables run, a whole hwcalc
# run on arbitrary input, one solve of the library interface (any pair, phase, given values
# and estimates), and the property table's loader on damaged files. `make fuzz` runs this.
#
#   FUZZ_SECONDS=60   time per target
#   FUZZ_BUILD=build-fuzz   the clang build directory
#   fuzz/run_fuzzers.sh [target...]      (reader, hwtables, hwcalc, api, table; default all five)
#
# Each target starts from its committed seeds (fuzz/corpus/<target>/, read only) and the inputs it
# found interesting in earlier runs ($FUZZ_BUILD/fuzz/corpus-<target>/). An input that crashes,
# trips a sanitizer, hangs or ends a run in a way that is not the program's own (the checks are in
# fuzz/*_harness.h) is written to fuzz/artifacts/<target>/ and the script fails. Such an input,
# once the fault is fixed, goes into tests/data/fuzz_regressions/<target>/ under a name that says
# what it found; the fuzz regression tests replay it in every test run.
#
# Bounds. What makes a run slow is solves that give up (1000 evaluations each, more when the
# solver tries other starts): hwtables solves one set per input line, and a line holding only "/"
# solves the previous set again, so its inputs are kept to 2048 bytes, about 1000 such solves:
# some 2 to 3 s under the sanitizers for the two runs (redirected and at a terminal) that each
# input gets. hwcalc stops after fifty passes whatever its input, and the reader does no solve, so
# their inputs may reach 4096 bytes. -timeout=30 then flags only a real hang, and
# -rss_limit_mb=2048 memory that grows without bound.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build="${FUZZ_BUILD:-build-fuzz}"
jobs="$(nproc 2>/dev/null || echo 2)"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader hwtables hwcalc api table)

command -v clang++ >/dev/null || { echo "make fuzz needs clang++ (and libclang-rt-dev)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_FUZZ=ON \
    -DHW_BUILD_TESTS=OFF -DHW_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/%/_fuzz}"

failed=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus-$t"
  artifacts="fuzz/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzzing $t for $seconds s"
  max_len=4096
  [ "$t" = hwtables ] && max_len=2048
  # The interface's input is binary (api_harness.h): the list dictionary means nothing to it.
  dict=(-dict=fuzz/list_input.dict)
  [ "$t" = api ] && { max_len=64; dict=(); }
  # The table loader's input is binary too: a mode byte and patches (fuzz/table_fuzz.cpp).
  [ "$t" = table ] && { max_len=512; dict=(); }
  if ! "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
      -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="$artifacts" \
      -print_final_stats=1 "$corpus" "fuzz/corpus/$t"; then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs under fuzz/artifacts/)" >&2
  exit 1
fi
echo "fuzzing: no fault found in ${targets[*]}"
