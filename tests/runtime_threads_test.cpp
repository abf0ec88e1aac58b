// Program runs on several threads at once: each run is current on the thread that started it, so
// its records, its units and its end (stop or a report) stay its own. Every run writes records
// carrying its own number, opens the printer, and half of them end with a report, so a run that
// saw another thread's unit table would show foreign numbers, a wrong status or a missing unit.

#include <gtest/gtest.h>
#include <recordio/recordio.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "test_devices.h"

namespace {

constexpr recordio::Format kNumbered{R"f((" RUN", I4))f"};
constexpr int kThreads = 8;
constexpr int kRecords = 200;

struct Outcome {
  int status = -1;
  recordio::MemoryStreams io;
};

void one_run(int id, Outcome& out) {
  out.io.input = std::to_string(id) + "\n";
  out.status = recordio::run_program(test_devices::memory_environment(out.io), [id] {
    recordio::open(3, "LPT1");
    std::int32_t typed = -1;
    for (int i = 0; i < kRecords; ++i) {
      recordio::write(recordio::console(), kNumbered, {id});
      if (i == kRecords / 2) recordio::read({&typed}, false);
      // Another thread's turn in the middle of a run.
      if (i % 16 == 0) std::this_thread::yield();
    }
    recordio::write(recordio::unit(3), kNumbered, {typed});
    if (id % 2 == 1)
      recordio::fail(6501, recordio::Statement::read, "CON", "run " + std::to_string(id));
    recordio::stop();
  });
}

// The bytes one run gives on its own, without any other thread.
Outcome alone(int id) {
  Outcome o;
  one_run(id, o);
  return o;
}

TEST(RunsOnThreads, EachRunKeepsItsOwnUnits) {
  std::vector<Outcome> outcomes(kThreads);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) {
      outcomes[static_cast<std::size_t>(id)] = Outcome{};
      threads.emplace_back(one_run, id, std::ref(outcomes[static_cast<std::size_t>(id)]));
    }
    for (std::thread& t : threads) t.join();
    for (int id = 0; id < kThreads; ++id) {
      SCOPED_TRACE("run " + std::to_string(id));
      const Outcome& o = outcomes[static_cast<std::size_t>(id)];
      const Outcome expected = alone(id);
      EXPECT_EQ(o.status, id % 2 == 1 ? 1 : 0);
      EXPECT_EQ(o.status, expected.status);
      EXPECT_EQ(o.io.output, expected.io.output);
      EXPECT_EQ(o.io.printer, expected.io.printer);
      EXPECT_EQ(o.io.error, expected.io.error);
      // The printer got the number this run read, not another run's.
      EXPECT_EQ(o.io.printer, "RUN" + std::string(4 - std::to_string(id).size(), ' ') +
                                  std::to_string(id) + "\r\n");
    }
  }
}

}  // namespace
