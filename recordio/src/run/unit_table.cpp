// The unit table of a run: the console unit(s), the units opened by number on files or on the
// run's devices, and writing them out.
#include "run/unit_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "output/system_devices.h"
#include "recordio/runtime.h"
#include "run/error_numbers.h"

namespace recordio {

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
      // Where the printer comes from is the program's to say: it knows its setting.
      if (&device == &environment_.printer && !environment_.printer_origin.empty()) {
        message += " (" + environment_.printer_origin + ")";
      }
      fail(open_error_number(opened.error), Statement::open, file_name, message);
    }
    device = std::move(opened.device);
  }
  return device;
}

std::shared_ptr<OutputDevice> Runtime::connect(std::string_view file_name, bool& device_unit) {
  device_unit = true;
  // Without the program's device names every name is an ordinary file.
  const DeviceName name =
      environment_.device_names ? environment_.device_names(file_name) : DeviceName::none;
  switch (name) {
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

}  // namespace recordio
