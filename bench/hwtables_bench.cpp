// The table program end to end: one whole run over 100,000 generated input sets, in-process, with
// standard output and standard error on devices that discard the bytes (so the output is rendered,
// assembled and queued in full, and only the system write is left out). Reports the wall time of a
// run, the sets per second and the process's peak resident memory.
//
// The input: 512 single-phase states (compressed liquid 20 to 300 deg C, 5 to 45 MPa above 1.2
// times the saturation pressure; vapour 120 to 600 deg C, 10 kPa up to 1 MPa or 0.8 times the
// saturation pressure; supercritical 400 to 700 deg C at 25 to
// 45 MPa), each solved once by pressure and temperature to find its volume; then, in turn, each
// of the seven pairs given by that state's values to 12 significant digits, with estimates 10 K
// and 5 % off, and for the pairs with pressure every second time with volume estimate 0 and the
// phase selector of the state's phase, so that the program chooses its starting volume.
//
//   hwtables_bench --write-input=FILE   writes that input to FILE and exits, for timing the real
//                                       program: hwtables < FILE > /dev/null
#include <benchmark/benchmark.h>
#include "checked_run.h"

#include <hwprops/hwprops.h>
#include "estimates/estimates.h"
#include <hwprops/legacy.h>
#include <recordio/recordio.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run.h"

namespace {

constexpr int kSets = 100000;

class Discard final : public recordio::OutputDevice {
 protected:
  Outcome write_some(std::string_view bytes) override { return {bytes.size(), 0}; }
};

struct SolvedState {
  double t, v;
  std::int32_t phase;  // 100 liquid, 200 vapour, 0 supercritical
};

// A single-phase state at pressure p (Pa) and temperature t (deg C), by the pressure-temperature
// solver from the program's own starting volume for the phase.
SolvedState state_at(double p, double t, std::int32_t phase) {
  double vi1 = p, vi2 = t, vo1 = t, vo2 = 0.0;
  double z, z1, z2, z11, z12, z22;
  std::int32_t l = phase;
  ZEPPT1(vi1, vi2, vo1, vo2, z, z1, z2, z11, z12, z22, l);
  return {vo1, vo2, phase};
}

std::vector<SolvedState> states() {
  std::vector<SolvedState> s;
  for (int i = 0; i < 192; ++i) {  // compressed liquid, above the saturation pressure
    const double t = 20.0 + 280.0 * (i % 24) / 23.0;
    const double psat = hwprops::saturation_line(t).psat;
    const double p = 1.2 * psat + 5e6 + 40e6 * (i / 24) / 7.0;
    s.push_back(state_at(p, t, 100));
  }
  for (int i = 0; i < 192; ++i) {  // vapour, below the saturation pressure
    const double t = 120.0 + 480.0 * (i % 24) / 23.0;
    const double psat = hwprops::saturation_line(std::min(t, 370.0)).psat;
    const double pmax = std::min(1e6, 0.8 * psat);
    const double p = 1e4 + (pmax - 1e4) * (i / 24) / 7.0;
    s.push_back(state_at(p, t, 200));
  }
  for (int i = 0; i < 128; ++i) {  // supercritical
    const double t = 400.0 + 300.0 * (i % 16) / 15.0;
    const double p = 25e6 + 20e6 * (i / 16) / 7.0;
    s.push_back(state_at(p, t, 0));
  }
  return s;
}

std::string input_text() {
  const std::vector<SolvedState> all = states();
  std::string text;
  char line[256];
  for (int n = 0; n < kSets; ++n) {
    const SolvedState& s = all[static_cast<std::size_t>(n / 7) % all.size()];
    const std::int32_t K = n % 7 + 1;
    const hwprops::FreeEnergy z = hwprops::free_energy(s.t, s.v);
    const hwprops::StateProperties p = hwprops::relations(s.t, s.v, z).state;
    const double given[7][2] = {{p.P, p.U}, {p.P, p.S}, {p.H, p.P}, {p.P, s.t},
                                {p.P, s.v}, {p.H, s.v}, {p.U, s.v}};
    const bool own_volume = K <= 4 && (n / 7) % 2 == 1;
    const double vo1 = s.t + ((n % 2 == 0) ? -10.0 : 10.0);
    const double vo2 = own_volume ? 0.0 : s.v * 1.05;
    const std::int32_t L = own_volume ? s.phase : 0;
    std::snprintf(line, sizeof line, "%d %d %.12g %.12g %.12g %.12g\n", K, L, given[K - 1][0],
                  given[K - 1][1], vo1, vo2);
    text += line;
  }
  return text;
}

const std::string& input() {
  static const std::string text = input_text();
  return text;
}

double peak_resident_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

void hwtables_run(benchmark::State& state) {
  const std::string& text = input();
  const double before = peak_resident_megabytes();
  for (auto _ : state) {
    recordio::Environment env;
    env.input = std::make_shared<recordio::MemoryInput>(text);
    env.output = std::make_shared<Discard>();
    env.error = std::make_shared<Discard>();
    const int status = hwtables::run(env);
    benchmark::DoNotOptimize(status);
  }
  state.counters["sets_per_s"] =
      benchmark::Counter(static_cast<double>(kSets), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = peak_resident_megabytes();
  state.counters["peak_MB_before_run"] = before;
}
BENCHMARK(hwtables_run)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWrite = "--write-input=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kWrite.size()) == kWrite) {
      const std::string path(arg.substr(kWrite.size()));
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) {
        std::perror(path.c_str());
        return 2;
      }
      const std::string& text = input();
      const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
      return (std::fclose(f) == 0 && ok) ? 0 : 2;
    }
  }
  return run_checked_benchmarks(argc, argv);
}
