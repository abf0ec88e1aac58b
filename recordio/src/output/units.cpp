#include "recordio/units.h"

#include <span>
#include <string>
#include <utility>

#include "recordio/runtime.h"
#include "run/error_numbers.h"
#include "run/program_end.h"

namespace recordio {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The spacing a control character asks for while the line is open.
std::string_view spacing(char control) {
  switch (control) {
    case '0':
      return "\r\n\r\n";
    case '1':
      // New page: line end and form feed, then BS, SP and CR, which leave the print position
      // at column one of the new page.
      return "\r\n\f\b \r";
    case '+':
      return "\r";
    default:
      return kLineEnd;
  }
}

struct WalkReport {
  int number;
  std::string_view message;
};

WalkReport walk_report(WalkError error) {
  switch (error) {
    case WalkError::text_item:
      return {6205, "a character string met a data item other than A in the format"};
    case WalkError::real_item:
      return {6206, "a real number met a data item other than E, D or F in the format"};
    case WalkError::integer_item:
      return {6207, "an integer met a data item other than I in the format"};
    case WalkError::values_left_over:
    case WalkError::none:
      break;
  }
  // Left-over values have no number among the writer's errors; 6204 stands next to the three
  // mismatches of a value and its data item.
  return {6204, "values are left over and the format has no data item for them"};
}

}  // namespace

Unit::Unit(std::int32_t number, std::string name, std::shared_ptr<OutputDevice> device,
           bool device_unit)
    : number_(number),
      name_(std::move(name)),
      device_(std::move(device)),
      device_unit_(device_unit) {}

void Unit::record(std::string_view chars) {
  if (!device_unit_) {
    device_->put(chars);
    device_->put(kLineEnd);
    return;
  }
  if (chars.empty()) chars = " ";
  if (state_.continue_pending) {
    device_->put(chars);
  } else {
    const char control = chars.front();
    if (state_.line_open || control == '1' || control == '+') {
      device_->put(spacing(control));
    } else if (control == '0') {
      // On a line not open "0" owes one line end only: the blank line it asks for.
      device_->put(kLineEnd);
    }
    device_->put(chars.substr(1));
  }
  state_.line_open = true;
  state_.continue_pending = false;
}

void Unit::continue_line() noexcept {
  if (device_unit_) state_.continue_pending = true;
}

void Unit::begin_read() {
  if (state_.line_open && !state_.continue_pending) device_->put(kLineEnd);
  state_.continue_pending = false;
}

void Unit::end_read() noexcept {
  state_.line_open = false;
}

void Unit::close() {
  if (device_unit_ && state_.line_open) device_->put(kLineEnd);
  state_ = LineState{};
}

void write(Unit& unit, const Format& format, std::initializer_list<Value> values) {
  const WalkResult result =
      walk(format, std::span<const Value>(values.begin(), values.size()), unit);
  if (result.error != WalkError::none) {
    const WalkReport report = walk_report(result.error);
    fail(report.number, Statement::write, unit.name(), report.message);
  }
  if (result.continue_seen) unit.continue_line();
  if (current_runtime().flush_every_statement()) unit.device().flush();
  report_refusal(unit);
}

Unit& console() {
  return current_runtime().console_output();
}

void open(std::int32_t number, std::string_view file_name) {
  current_runtime().open(number, file_name);
}

Unit& unit(std::int32_t number) {
  return current_runtime().unit(number);
}

}  // namespace recordio
