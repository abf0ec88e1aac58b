// A benchmark program with one case that works and one that reports an error, for the test that
// a benchmark run fails when any of its cases does.
#include <benchmark/benchmark.h>

namespace {

void sound_case(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(sound_case);

void failing_case(benchmark::State& state) {
  for (auto _ : state) {
    state.SkipWithError("unexpected status");
    break;
  }
}
BENCHMARK(failing_case);

}  // namespace
