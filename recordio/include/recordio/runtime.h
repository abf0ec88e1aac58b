// Program runs: the devices of a run, program end through stop, and the run-time error report.
//
// A program's body runs inside run_program(), which makes a set of devices current (the real
// process streams, or memory for tests), creates the console unit(s) and returns the exit status:
//
//   int main() { return run_program(standard_environment(), &body); }
//
// stop() and fail() end the run from wherever they are called and never return; run_program()
// then returns 0 after stop() and 1 after fail(), so only main() ends the process. (They unwind
// with an exception of their own, so code between the body and them must not be noexcept nor
// catch everything.) Outside any run, as when a library user calls the solver directly, the
// console is the process's standard output, written through its C stream after every statement,
// and stop() and fail() end the process with std::exit. That console is one for the whole process:
// use it from one thread at a time.
//
// Program end (stop): CR LF to standard output when the console's line is open, then
// "Stop - Program terminated." and CR LF, written directly; then every opened unit is closed and
// then the console unit(s), each closing unit whose line is open writing CR LF; exit status 0.
// Everything still buffered is written out at the end; a device that refuses it turns the stop
// into the write error report (status 1), so a lost listing never ends as a success.
//
// The run-time error report, on standard error:
//   CR LF "run-time error F6501: READ(CON)" CR LF "- <message>" CR LF
// then the units are closed as at stop; exit status 1.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "recordio/devices.h"

namespace recordio {

// The statement a run-time error report names.
enum class Statement { write, read, open };

// The devices a file name in an open statement designates; none for an ordinary file.
enum class DeviceName { none, standard_output, standard_error, serial_line, printer };

// The program's device names: which file names are devices rather than files. Which names those
// are is the program's choice (the calculator's are those of its DOS origin), so the program
// supplies them with the environment.
using DeviceNames = std::function<DeviceName(std::string_view file_name)>;

// The devices of one program run; input, output and error must all be set.
struct Environment {
  std::shared_ptr<InputDevice> input;    // standard input
  std::shared_ptr<OutputDevice> output;  // standard output
  std::shared_ptr<OutputDevice> error;   // standard error
  // When both are terminals one console unit serves reads and writes with one line state;
  // otherwise reads and writes have a console unit each. A line typed at a terminal must fit the
  // 132-character record.
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  // Unset: no name is a device, every unit is opened on an ordinary file.
  DeviceNames device_names;
  // The printer: this device when set, otherwise the file or device at printer_path, opened for
  // appending (created if missing) when a unit is opened on it.
  std::shared_ptr<OutputDevice> printer;
  std::string printer_path;
  // Where the printer comes from, in the user's terms; the report of a printer that cannot be
  // opened ends with it in parentheses (nothing when empty).
  std::string printer_origin;
  // The auxiliary serial line, likewise, at line_path, which is never created.
  std::shared_ptr<OutputDevice> line;
  std::string line_path;
};

// The real process: standard input, output and error on descriptors 0, 1 and 2, each tested for a
// terminal; no device names, no printer and no serial line (the program adds its own). Also makes
// a closed pipe harmless: SIGPIPE is ignored, and output to a pipe whose reader has gone is
// dropped without a report.
Environment standard_environment();

// Memory streams for a whole run in-process. The run reads input and appends to the other
// strings; the streams must outlive the run, and an environment made from them serves one run
// (its input is used up). A refusal is a system error number with which that
// device refuses every write (ENOSPC: no space left).
// Example:
//   MemoryStreams io{.input = "4\n"};
//   int status = run_program(memory_environment(io), &body);   // then look at io.output
struct MemoryStreams {
  std::string input;
  bool terminal = false;  // standard input and output both terminals: one console unit
  std::string output;
  std::string error;
  std::string printer;
  std::string line;
  int output_refusal = 0;
  int printer_refusal = 0;
};
Environment memory_environment(MemoryStreams& streams);

// Runs body over environment and returns the exit status: 0 after stop() (or when body returns,
// which closes the units as stop does but writes no stop text), 1 after a run-time error report.
// The run is current on the calling thread only: other threads may run programs of their own at
// the same time, each over its own environment.
int run_program(const Environment& environment, const std::function<void()>& body);

// The program end; never returns.
[[noreturn]] void stop();

// The run-time error report of number for statement on the unit (for an open: the file name
// being opened); never returns.
[[noreturn]] void fail(int number, Statement statement, std::string_view unit_name,
                       std::string_view message);

// The bytes of that report. The unit's name and the message (which may quote input) are shown
// with every control character but the tab as '?', so that no input byte acts on a terminal.
// error_report(6501, Statement::read, "CON", "end of input") ->
//   "\r\nrun-time error F6501: READ(CON)\r\n- end of input\r\n"
std::string error_report(int number, Statement statement, std::string_view unit_name,
                         std::string_view message);

}  // namespace recordio
