// The run-time error report: its bytes, its numbers for the unit table's errors, and the end of
// the program it makes.
#include <cerrno>
#include <cstddef>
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

// The length of the UTF-8 sequence that starts at text[i] when it is well formed (1 for a byte
// below 0x80), else 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = i + 1; k < i + n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
  }
  return n;
}

// The report's text as a terminal may show it: the input a message quotes, and a file name, can
// hold any bytes, and control characters among them would act on the user's terminal (escape
// sequences move the cursor, rewrite the title, clear the screen). Each control character but
// the tab becomes '?': the C0 controls and DEL, the C1 controls in their UTF-8 form, and a byte
// 0x80 to 0x9F outside any UTF-8 sequence (an 8-bit terminal takes it as a C1 control). Other
// characters, UTF-8 ones included, are kept.
std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(text, i);
    if (n == 1) {
      out.push_back((c < 0x20 && c != '\t') || c == 0x7F ? '?' : text[i]);
      ++i;
    } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out.push_back('?');
      i += 2;
    } else if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.push_back(c <= 0x9F ? '?' : text[i]);
      ++i;
    }
  }
  return out;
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
  report += shown(unit_name);
  report += ")\r\n- ";
  report += shown(message);
  report += "\r\n";
  return report;
}

}  // namespace recordio
