// Program runs and their end: the current run of each thread, run_program(), and stop.
#include "run/program_end.h"

#include <cstdlib>
#include <string_view>

#include "recordio/runtime.h"
#include "run/environment.h"

namespace recordio {
namespace {

// What stop() and fail() throw to unwind to run_program(); not a std::exception, so that a
// handler for those lets it pass.
struct ProgramEnd {
  int status;
};

// Per thread: a run's statements and its end all happen on the thread that called
// run_program(), and runs on other threads (in-process tests, fuzzers) are not disturbed by it.
thread_local Runtime* active_run = nullptr;

class ActiveRun {
 public:
  explicit ActiveRun(Runtime& runtime) noexcept : saved_(active_run) { active_run = &runtime; }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;
  ~ActiveRun() { active_run = saved_; }

 private:
  Runtime* saved_;
};

constexpr std::string_view kStopText = "Stop - Program terminated.\r\n";

Runtime& process_runtime() {
  static Runtime runtime(process_environment(), true);
  return runtime;
}

}  // namespace

Runtime& current_runtime() {
  return active_run != nullptr ? *active_run : process_runtime();
}

void end_program(int status) {
  if (active_run != nullptr) throw ProgramEnd{status};
  std::exit(status);
}

int run_program(const Environment& environment, const std::function<void()>& body) {
  Runtime runtime(environment, false);
  const ActiveRun active(runtime);
  try {
    body();
    // A body that returns ends like stop, without the stop text.
    runtime.close_units();
    runtime.flush_checked();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

void stop() {
  Runtime& runtime = current_runtime();
  OutputDevice& out = runtime.standard_output();
  if (runtime.console_output().line_state().line_open) out.put("\r\n");
  // Written directly, not as a record: no unit's line state changes.
  out.put(kStopText);
  runtime.close_units();
  runtime.flush_checked();
  end_program(0);
}

}  // namespace recordio
