// Cost of the record writer and the reader on the paths a table run takes for every set: one
// D15.8 field rendered into a buffer, one whole Table 1 row statement on a unit whose device
// discards the bytes (walker, fields, carriage control and the device's queue), and one
// list-directed read of a six-value input line.
#include <benchmark/benchmark.h>

#include <recordio/recordio.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "pages.h"

namespace {

// An output device that accepts every byte and keeps none.
class Discard final : public recordio::OutputDevice {
 protected:
  Outcome write_some(std::string_view bytes) override { return {bytes.size(), 0}; }
};

// An input device that delivers the same line over and over, without end.
class RepeatedLine final : public recordio::InputDevice {
 public:
  explicit RepeatedLine(std::string line) : line_(std::move(line)) {}
  Outcome read_some(char* buffer, std::size_t size) override {
    std::size_t n = 0;
    while (n < size) {
      const std::size_t piece = std::min(size - n, line_.size() - offset_);
      std::memcpy(buffer + n, line_.data() + offset_, piece);
      n += piece;
      offset_ = (offset_ + piece) % line_.size();
    }
    return {n, 0};
  }

 private:
  std::string line_;
  std::size_t offset_ = 0;
};

// Values of the sizes the tables print: pressures, energies, volumes, small derivatives, a
// negative free energy, one that rounds up through nines.
constexpr std::array<double, 8> kValues{
    4196985.38917, 2744361.12131, 0.05, -375303.43, 1.9165343e3, -9.2346038e-94, 9.99999999996,
    2.462175239e12,
};

void d15_8_field(benchmark::State& state) {
  char out[16];
  std::size_t i = 0;
  for (auto _ : state) {
    recordio::put_exponent_field(out, kValues[i++ & 7], 15, 8, 'D');
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(d15_8_field);

void f14_6_field(benchmark::State& state) {
  char out[16];
  std::size_t i = 0;
  for (auto _ : state) {
    recordio::put_fixed_field(out, kValues[i++ & 7], 14, 6);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(f14_6_field);

// The digits alone: the correctly rounded 16-digit conversion every E, D and F field starts from.
void decimal_digits(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const recordio::Digits d = recordio::decimal_digits(kValues[i++ & 7]);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(decimal_digits);

void table1_row_statement(benchmark::State& state) {
  recordio::Unit unit(6, "BENCH", std::make_shared<Discard>(), true);
  const hwtables::Table1Row row{300.0,         4196985.38917, 0.05, 2744361.12131,
                                2534511.85186, 5904.31150013, -375303.43, 5, 1};
  for (auto _ : state) {
    hwtables::print_table1_row(unit, row);
  }
  unit.device().flush();
}
BENCHMARK(table1_row_statement);

void read_six_values(benchmark::State& state) {
  recordio::LineSource source(
      std::make_shared<RepeatedLine>("4 200 1.0E5 110.0 0.0 0.0\n"), false);
  std::int32_t K = 0, L = 0;
  double VI1 = 0, VI2 = 0, VO1 = 0, VO2 = 0;
  const std::array<recordio::Destination, 6> list{&K, &L, &VI1, &VI2, &VO1, &VO2};
  for (auto _ : state) {
    const recordio::ListOutcome outcome = recordio::read_list(source, list);
    benchmark::DoNotOptimize(outcome);
    benchmark::DoNotOptimize(VO2);
  }
}
BENCHMARK(read_six_values);

}  // namespace

