#include "recordio/runtime.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "runtime_state.h"

namespace recordio {
namespace {

// What stop() and fail() throw to unwind to run_program(); not a std::exception, so that a
// handler for those lets it pass.
struct ProgramEnd {
  int status;
};

Runtime* active_run = nullptr;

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

std::string printer_path_from_setting() {
  // An empty setting counts as none, as an unset one does.
  const char* setting = std::getenv("HWCALC_PRINTER");
  return setting != nullptr && *setting != '\0' ? std::string(setting) : std::string("hwcalc.prn");
}

constexpr const char* kSerialLine = "/dev/ttyS0";

// The console of a process outside any run: the C streams, so that the records keep their place
// among whatever else the process prints there.
Environment process_environment() {
  Environment e;
  e.input = std::make_shared<FdInput>(STDIN_FILENO);
  e.output = std::make_shared<StdioOutput>(stdout);
  e.error = std::make_shared<StdioOutput>(stderr);
  e.input_is_terminal = ::isatty(STDIN_FILENO) == 1;
  e.output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  e.printer_path = printer_path_from_setting();
  e.line_path = kSerialLine;
  return e;
}

Runtime& process_runtime() {
  static Runtime runtime(process_environment(), true);
  return runtime;
}

// The report number of a failed open, from the system's error number. Three numbers beside the
// write errors of devices: not found, access denied, and every other reason (which the message
// names in the system's words).
int open_error_number(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
      return 6415;
    case EACCES:
    case EPERM:
    case EROFS:
      return 6416;
    default:
      return 6417;
  }
}

std::string_view statement_name(Statement statement) {
  switch (statement) {
    case Statement::write:
      return "WRITE";
    case Statement::read:
      return "READ";
    case Statement::open:
      return "OPEN";
  }
  return "WRITE";
}

}  // namespace

Runtime::Runtime(const Environment& environment, bool flush_every_statement)
    : environment_(environment),
      flush_every_statement_(flush_every_statement),
      console_output_(std::make_unique<Unit>(kDefaultUnit, "CON", environment.output, true)),
      input_(environment.input, environment.input_is_terminal) {
  // Only a terminal on both sides is one console: there the typed line end ends the output line
  // too. Redirected, reads and writes keep their own line states.
  if (!(environment.input_is_terminal && environment.output_is_terminal)) {
    console_input_ = std::make_unique<Unit>(kDefaultUnit, "CON", environment.output, true);
  }
}

Runtime::~Runtime() {
  close_units();
  flush_quietly();
}

std::vector<Unit*> Runtime::all_units() {
  std::vector<Unit*> units;
  for (const auto& u : opened_) units.push_back(u.get());
  units.push_back(console_output_.get());
  if (console_input_) units.push_back(console_input_.get());
  return units;
}

std::shared_ptr<OutputDevice> Runtime::open_device(std::shared_ptr<OutputDevice>& device,
                                                   const std::string& path, bool create,
                                                   std::string_view what,
                                                   std::string_view file_name) {
  if (!device) {
    OpenOutcome opened = open_for_appending(path, create);
    if (!opened.device) {
      std::string message = "cannot open " + std::string(what) + " " + path +
                            " for appending: " + std::strerror(opened.error);
      if (&device == &environment_.printer) {
        message +=
            " (the printer is the file or device named by the setting HWCALC_PRINTER,"
            " or hwcalc.prn in the working directory when it is not set)";
      }
      fail(open_error_number(opened.error), Statement::open, file_name, message);
    }
    device = std::move(opened.device);
  }
  return device;
}

std::shared_ptr<OutputDevice> Runtime::connect(std::string_view file_name, bool& device_unit) {
  device_unit = true;
  switch (device_for_name(file_name)) {
    case DeviceName::standard_output:
      return environment_.output;
    case DeviceName::standard_error:
      return environment_.error;
    case DeviceName::printer:
      return open_device(environment_.printer, environment_.printer_path, true, "the printer",
                         file_name);
    case DeviceName::serial_line:
      // A serial line is a device that exists or not: never create a file in its place.
      return open_device(environment_.line, environment_.line_path, false, "the serial line",
                         file_name);
    case DeviceName::none:
      break;
  }
  // Ordinary files are opened for appending, like the printer, so nothing is ever overwritten.
  device_unit = false;
  std::shared_ptr<OutputDevice> none;
  return open_device(none, std::string(file_name), true, "the file", file_name);
}

void Runtime::open(std::int32_t number, std::string_view file_name) {
  const auto same_number = [number](const std::unique_ptr<Unit>& u) {
    return u->number() == number;
  };
  const auto old = std::find_if(opened_.begin(), opened_.end(), same_number);
  if (old != opened_.end()) {
    // Written out now: a file's device goes with its unit.
    (*old)->close();
    (*old)->device().flush();
    report_refusal(**old);
    opened_.erase(old);
  }
  bool device_unit = true;
  std::shared_ptr<OutputDevice> device = connect(file_name, device_unit);
  opened_.push_back(
      std::make_unique<Unit>(number, std::string(file_name), std::move(device), device_unit));
}

Unit& Runtime::unit(std::int32_t number) {
  for (const auto& u : opened_) {
    if (u->number() == number) return *u;
  }
  // The programs write only to units they opened; any other number is a mistake of the
  // program, reported rather than connected to some default file.
  fail(6418, Statement::write, std::to_string(number),
       "unit " + std::to_string(number) + " is not connected: it was never opened");
}

void Runtime::flush_checked() {
  for (Unit* u : all_units()) u->device().flush();
  standard_error().flush();
  for (Unit* u : all_units()) report_refusal(*u);
}

void Runtime::flush_quietly() noexcept {
  for (Unit* u : all_units()) u->device().flush();
  standard_output().flush();
  standard_error().flush();
}

void Runtime::close_units() {
  for (const auto& u : opened_) u->close();
  console_output_->close();
  if (console_input_) console_input_->close();
}

Runtime& current_runtime() {
  return active_run != nullptr ? *active_run : process_runtime();
}

void end_program(int status) {
  if (active_run != nullptr) throw ProgramEnd{status};
  std::exit(status);
}

void report_refusal(const Unit& unit) {
  switch (unit.device().refusal()) {
    case Refusal::none:
      return;
    case Refusal::access_denied:
      fail(6421, Statement::write, unit.name(),
           "the device refused the output, access denied (" + unit.device().reason() + ")");
    case Refusal::no_space:
      fail(6422, Statement::write, unit.name(),
           "the device refused the output, no space left (" + unit.device().reason() + ")");
  }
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
  e.printer_path = printer_path_from_setting();
  e.line_path = kSerialLine;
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

void fail(int number, Statement statement, std::string_view unit_name, std::string_view message) {
  Runtime& runtime = current_runtime();
  // What the program wrote before the error comes first on a shared screen.
  runtime.flush_quietly();
  runtime.standard_error().put(error_report(number, statement, unit_name, message));
  runtime.standard_error().flush();
  runtime.close_units();
  runtime.flush_quietly();
  end_program(1);
}

std::string error_report(int number, Statement statement, std::string_view unit_name,
                         std::string_view message) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string report = "\r\nrun-time error F";
  report += digits;
  report += ": ";
  report += statement_name(statement);
  report += "(";
  report += unit_name;
  report += ")\r\n- ";
  report += message;
  report += "\r\n";
  return report;
}

}  // namespace recordio
