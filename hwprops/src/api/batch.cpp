// Batches of solves over columns, split over worker threads.
#include <hwprops/batch.h>
#include <hwprops/by_equation.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hwprops {
namespace {

// Elements a worker takes at a time. A solve costs about a microsecond, so a block is a few
// hundred microseconds of work: small enough that the last blocks even out the threads' shares
// when some elements cost more (two-phase mixtures, recovered solves), large enough that taking
// the next block is never what the workers wait on.
constexpr std::size_t kBlock = 256;

// A thread is started only for at least this many elements: starting one costs tens of
// microseconds, a thousand solves about a millisecond.
constexpr std::size_t kElementsPerThread = 1024;

void check_length(std::size_t span_size, std::size_t n, const char* what) {
  if (span_size != 0 && span_size != n) {
    throw std::invalid_argument(std::string(what) + ": length differs from the inputs'");
  }
}

template <class Columns>
void check_columns(const Columns& columns, std::size_t n, const char* what) {
  for (const auto& c : columns) check_length(c.size(), n, what);
}

// Runs body(lo, hi) over [0, n) in blocks on the batch's threads; the calling thread is one of
// them. Each element is written by exactly one block, so the result does not depend on which
// thread takes which block. An exception in a worker (only an allocation failure can throw) is
// rethrown here once every worker has stopped. With a cancel flag every thread looks at it before
// taking a block, one thread included; false when it left a block untaken.
template <class Body>
bool run_blocks(std::size_t n, int threads, const Body& body,
                const std::atomic<bool>* cancel = nullptr) {
  const int k = batch_threads(n, threads);
  if (k <= 1 && cancel == nullptr) {
    body(std::size_t{0}, n);
    return true;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    try {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return;
        const std::size_t lo = next.fetch_add(kBlock, std::memory_order_relaxed);
        if (lo >= n) return;
        body(lo, std::min(n, lo + kBlock));
      }
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      stop.store(true, std::memory_order_relaxed);
    }
  };
  {
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(std::max(0, k - 1)));
    for (int j = 1; j < k; ++j) pool.emplace_back(work);
    work();
  }  // the pool joins here
  if (failure) std::rethrow_exception(failure);
  // Every block taken was run: the batch is whole when the blocks taken cover [0, n).
  return next.load() >= n;
}

void write_state(const StateColumns& columns, std::size_t i, const State& s) noexcept {
  for (std::size_t k = 0; k < kStateFieldCount; ++k) {
    if (!columns[k].empty()) columns[k][i] = s.*kStateFields[k].member;
  }
}

void write_saturation(const SaturationColumns& columns, std::size_t i,
                      const Saturation& s) noexcept {
  for (std::size_t k = 0; k < kSaturationFieldCount; ++k) {
    if (!columns[k].empty()) columns[k][i] = s.*kSaturationFields[k].member;
  }
}

std::optional<double> estimate_at(std::span<const double> column, std::size_t i) noexcept {
  if (column.empty() || std::isnan(column[i])) return std::nullopt;
  return column[i];
}

}  // namespace

int batch_threads(std::size_t n, int requested) noexcept {
  int k = requested;
  if (k <= 0) k = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::size_t useful = std::max<std::size_t>(1, n / kElementsPerThread);
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(k), useful));
}

bool for_each_block(std::size_t n, const BatchControl& control,
                    const std::function<void(std::size_t, std::size_t)>& body) {
  // A flag that is never set keeps the blocks of the stated size on one thread too.
  static const std::atomic<bool> never{false};
  return run_blocks(n, control.threads, body, control.cancel != nullptr ? control.cancel : &never);
}

void solve_many(Pair pair, std::span<const double> x1, std::span<const double> x2,
                const SolveColumns& out, Phase phase, const BatchEstimates& estimates,
                int threads) {
  solve_many(Equation::library, pair, x1, x2, out, phase, estimates, threads);
}

void solve_many(Equation equation, Pair pair, std::span<const double> x1,
                std::span<const double> x2, const SolveColumns& out, Phase phase,
                const BatchEstimates& estimates, int threads) {
  solve_many(equation, pair, x1, x2, out, phase, estimates, threads, Reference{});
}

void solve_many(Equation equation, Pair pair, std::span<const double> x1,
                std::span<const double> x2, const SolveColumns& out, Phase phase,
                const BatchEstimates& estimates, int threads, const Reference& reference) {
  const std::size_t n = x1.size();
  check_length(x2.size(), n, "x2");
  check_length(estimates.temperature.size(), n, "temperature estimates");
  check_length(estimates.volume.size(), n, "volume estimates");
  check_columns(out.state, n, "state column");
  check_columns(out.saturation, n, "saturation column");
  check_length(out.status.size(), n, "status");
  check_length(out.quality.size(), n, "quality");
  check_length(out.evaluations.size(), n, "evaluations");
  check_length(out.metastable.size(), n, "metastable");
  check_length(out.multiple_states.size(), n, "multiple_states");
  check_length(out.unstable.size(), n, "unstable");
  run_blocks(n, threads, [&](std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo; i < hi; ++i) {
      const Estimates e{estimate_at(estimates.temperature, i), estimate_at(estimates.volume, i)};
      const Result r = solve(equation, pair, x1[i], x2[i], phase, e, reference);
      write_state(out.state, i, r.state);
      write_saturation(out.saturation, i, r.saturation);
      if (!out.status.empty()) out.status[i] = r.status;
      if (!out.quality.empty()) out.quality[i] = r.quality;
      if (!out.evaluations.empty()) out.evaluations[i] = r.evaluations;
      if (!out.metastable.empty()) out.metastable[i] = r.state.metastable ? 1 : 0;
      if (!out.unstable.empty()) out.unstable[i] = r.state.unstable ? 1 : 0;
      if (!out.multiple_states.empty()) out.multiple_states[i] = r.multiple_states ? 1 : 0;
    }
  });
}

void at_many(std::span<const double> t, std::span<const double> v, const StateOutColumns& out,
             int threads) {
  at_many(Equation::library, t, v, out, threads);
}

void at_many(Equation equation, std::span<const double> t, std::span<const double> v,
             const StateOutColumns& out, int threads) {
  at_many(equation, t, v, out, threads, Reference{});
}

void at_many(Equation equation, std::span<const double> t, std::span<const double> v,
             const StateOutColumns& out, int threads, const Reference& reference) {
  const std::size_t n = t.size();
  check_length(v.size(), n, "v");
  check_columns(out.state, n, "state column");
  check_length(out.metastable.size(), n, "metastable");
  check_length(out.unstable.size(), n, "unstable");
  run_blocks(n, threads, [&](std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo; i < hi; ++i) {
      const State s = at(t[i], v[i], equation, reference);
      write_state(out.state, i, s);
      if (!out.metastable.empty()) out.metastable[i] = s.metastable ? 1 : 0;
      if (!out.unstable.empty()) out.unstable[i] = s.unstable ? 1 : 0;
    }
  });
}

void saturation_many(std::span<const double> x, bool by_pressure, const SaturationOutColumns& out,
                     int threads) {
  saturation_many(Equation::library, x, by_pressure, out, threads);
}

void saturation_many(Equation equation, std::span<const double> x, bool by_pressure,
                     const SaturationOutColumns& out, int threads) {
  saturation_many(equation, x, by_pressure, out, threads, Reference{});
}

void saturation_many(Equation equation, std::span<const double> x, bool by_pressure,
                     const SaturationOutColumns& out, int threads, const Reference& reference) {
  const std::size_t n = x.size();
  check_columns(out.values, n, "saturation column");
  check_length(out.status.size(), n, "status");
  run_blocks(n, threads, [&](std::size_t lo, std::size_t hi) {
    for (std::size_t i = lo; i < hi; ++i) {
      const Saturation s = by_pressure ? saturation_at_pressure(x[i], equation, reference)
                                       : saturation_at_temperature(x[i], equation, reference);
      write_saturation(out.values, i, s);
      if (!out.status.empty()) out.status[i] = s.status;
    }
  });
}

}  // namespace hwprops
