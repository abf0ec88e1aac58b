// Units: the numbered (or default) connections that output and input statements name.
//
// A unit turns each record it receives into bytes on its device. On a device unit (the console
// and every unit opened on a device name) the record's first character is its carriage control:
//
//   control character      bytes before the rest of the record
//   blank, or any other    CR LF                       next line
//   "0"                    CR LF CR LF                 one empty line first
//   "1"                    CR LF FF BS SP CR           new page
//   "+"                    CR                          overprint the current line
//
// No line end follows a record: the line stays open until the next record, a read or the unit's
// closing ends it. While the line is not open (a new unit, or after a read ended the line) a blank
// writes nothing and "0" one line end only, so the first record starts on the current line. After
// a statement that ended with the continue item the next record is printed whole, its first
// character included, with nothing before it.
//
// Example, a new console unit: records " A", "0B", "+C" give "A" CR LF CR LF "B" CR "C".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "recordio/devices.h"
#include "recordio/format.h"

namespace recordio {

// The unit written * in statements: the console.
inline constexpr std::int32_t kDefaultUnit = -1;

struct LineState {
  bool line_open = false;         // a record was printed and nothing has ended its line since
  bool continue_pending = false;  // the last statement ended with the continue item
};

class Unit final : public RecordSink {
 public:
  // device_unit: carriage control applies. A unit on an ordinary file is not a device unit: each
  // record goes there whole, control character included, followed by CR LF.
  Unit(std::int32_t number, std::string name, std::shared_ptr<OutputDevice> device,
       bool device_unit);

  // The record hand-over: carriage control and the record's text to the device.
  void record(std::string_view chars) override;

  // A statement on this unit passed the continue item after its last value.
  void continue_line() noexcept;
  // A read on this unit: before its first character CR LF when the line is open and no continue
  // is pending (the input then starts on a new line); at its end the line is no longer open.
  void begin_read();
  void end_read() noexcept;
  // Closing: CR LF when the line is open; the device itself stays open.
  void close();

  std::int32_t number() const noexcept { return number_; }
  const std::string& name() const noexcept { return name_; }
  bool is_device_unit() const noexcept { return device_unit_; }
  LineState line_state() const noexcept { return state_; }
  OutputDevice& device() const noexcept { return *device_; }

 private:
  std::int32_t number_;
  std::string name_;
  std::shared_ptr<OutputDevice> device_;
  bool device_unit_;
  LineState state_;
};

// One formatted output statement on unit: the walk of format with values, each record handed to
// the unit. Ends the program with a run-time error report ": WRITE(" + the unit's name) when a
// value does not suit its data item (6205 string, 6206 double, 6207 integer), when values are
// left over for a format without data items (6204), or when the device refuses the bytes (6421
// access denied, 6422 no space left).
// Example: write(console(), Format{R"f((" X =", F8.3))f"}, {2.5}) hands over " X =   2.500",
// printed as CR LF "X =   2.500" while the console's line is open.
void write(Unit& unit, const Format& format, std::initializer_list<Value> values);

// The default unit of the current program run, the console (writes standard output).
Unit& console();

// Connects unit number to file_name. The run's device names (Environment::device_names, the
// program's own) say which names are devices: standard output, standard error, the serial line or
// the printer make a device unit and create no file; any other name is an ordinary file, opened
// for appending. A unit already connected is closed first. A device or file that cannot be opened
// ends the program with a report ": OPEN(" + file_name:
//   6415 not found (no such file, directory or device)
//   6416 access denied
//   6417 cannot be opened for another reason (named in the message)
void open(std::int32_t number, std::string_view file_name);

// The unit connected to number by open(). A number never connected ends the program with report
// 6418 ": WRITE(" + the number.
Unit& unit(std::int32_t number);

}  // namespace recordio
