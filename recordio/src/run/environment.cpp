// The environments a run can have: the real process streams, the process's own console outside a
// run, and memory for in-process runs.
#include "run/environment.h"

#include <unistd.h>

#include <csignal>
#include <memory>

#include "output/system_devices.h"

namespace recordio {

Environment process_environment() {
  Environment e;
  e.input = std::make_shared<FdInput>(STDIN_FILENO);
  e.output = std::make_shared<StdioOutput>(stdout);
  e.error = std::make_shared<StdioOutput>(stderr);
  e.input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  e.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  return e;
}

Environment standard_environment() {
  // A pager that quits early closes the pipe: the program goes on and ends as it would.
  std::signal(SIGPIPE, SIG_IGN);
  Environment e;
  e.input = std::make_shared<FdInput>(STDIN_FILENO);
  e.output = std::make_shared<FdOutput>(STDOUT_FILENO, false);
  e.error = std::make_shared<FdOutput>(STDERR_FILENO, false);
  e.input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  e.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  return e;
}

Environment memory_environment(MemoryStreams& streams) {
  Environment e;
  e.input = std::make_shared<MemoryInput>(streams.input);
  e.output = std::make_shared<MemoryOutput>(streams.output, streams.output_refusal);
  e.error = std::make_shared<MemoryOutput>(streams.error);
  e.input_is_terminal = streams.terminal;
  e.output_is_terminal = streams.terminal;
  e.printer = std::make_shared<MemoryOutput>(streams.printer, streams.printer_refusal);
  e.line = std::make_shared<MemoryOutput>(streams.line);
  return e;
}

}  // namespace recordio
