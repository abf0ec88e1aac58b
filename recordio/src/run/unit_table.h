// The unit table of one program run (or of the process, outside any run): the console unit(s),
// the units opened by number, and the devices behind them. Private to recordio.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordio/devices.h"
#include "recordio/reader.h"
#include "recordio/runtime.h"
#include "recordio/units.h"

namespace recordio {

class Runtime {
 public:
  // flush_every_statement: write every statement out at once (outside a run, where other
  // output of the process may go to the same stream).
  Runtime(const Environment& environment, bool flush_every_statement);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // Closes the units and writes out what is left, reporting nothing.
  ~Runtime();

  Unit& console_output() noexcept { return *console_output_; }
  Unit& console_input() noexcept { return console_input_ ? *console_input_ : *console_output_; }
  LineSource& input() noexcept { return input_; }
  OutputDevice& standard_output() noexcept { return *environment_.output; }
  OutputDevice& standard_error() noexcept { return *environment_.error; }
  bool flush_every_statement() const noexcept { return flush_every_statement_; }

  void open(std::int32_t number, std::string_view file_name);
  Unit& unit(std::int32_t number);

  // Writes out every device; a refusal met now or earlier ends the program with its report.
  void flush_checked();
  // Writes out every device and reports nothing (the program is ending with a report already).
  void flush_quietly() noexcept;
  // The opened units, then the console unit(s): CR LF on each whose line is open.
  void close_units();

 private:
  std::shared_ptr<OutputDevice> connect(std::string_view file_name, bool& device_unit);
  std::shared_ptr<OutputDevice> open_device(std::shared_ptr<OutputDevice>& device,
                                            const std::string& path, bool create,
                                            std::string_view what, std::string_view file_name);
  std::vector<Unit*> all_units();

  Environment environment_;
  bool flush_every_statement_;
  std::unique_ptr<Unit> console_output_;
  std::unique_ptr<Unit> console_input_;  // null when one console unit serves both
  std::vector<std::unique_ptr<Unit>> opened_;
  LineSource input_;
};

}  // namespace recordio
