// The run-time error report: its bytes, its numbers for the unit table's errors, and the end of
// the program it makes.
#include <cerrno>
#include <string>
#include <string_view>

#include "recordio/runtime.h"
#include "run/error_numbers.h"
#include "run/program_end.h"

namespace recordio {
namespace {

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

// Three numbers beside the write errors of devices: not found, access denied, and every other
// reason (which the message names in the system's words).
int open_error_number(int error) noexcept {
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
