// The ways a program run may end, checked on the bytes of an in-process run.
//
// A run of either program ends in one of two ways only: the stop routine (exit status 0, nothing
// on standard error, the stop text at the end of standard output) or the run-time error report
// (exit status 1, standard error holding exactly one report). Anything else (another status, a
// report after a stop, text on standard error beside a report) is a fault of the program. The
// checks return a description of the first fault found, or an empty string; the fuzz targets
// abort on a description and the regression tests expect none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hwfuzz {

inline constexpr std::string_view kStopText = "Stop - Program terminated.\r\n";
inline constexpr std::string_view kReportStart = "\r\nrun-time error F";

// How often needle occurs in text (occurrences may not overlap).
inline std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

inline bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The number of the one run-time error report that error holds, or -1 with why when error is not
// exactly one well-formed report of a statement on unit: CR LF, "run-time error F", four digits,
// ": ", the statement, "(", the unit, ")", CR LF, "- ", a message without a line end, CR LF.
inline int report_number(std::string_view error, std::string_view statement_and_unit,
                         std::string& why) {
  if (error.substr(0, kReportStart.size()) != kReportStart) {
    why = "standard error does not start with a run-time error report";
    return -1;
  }
  std::string_view rest = error.substr(kReportStart.size());
  int number = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i >= rest.size() || rest[i] < '0' || rest[i] > '9') {
      why = "the report's number is not four digits";
      return -1;
    }
    number = number * 10 + (rest[i] - '0');
  }
  rest.remove_prefix(4);
  const std::string head = ": " + std::string(statement_and_unit) + "\r\n- ";
  if (rest.substr(0, head.size()) != head) {
    why = "the report does not name " + std::string(statement_and_unit);
    return -1;
  }
  rest.remove_prefix(head.size());
  if (!ends_with(rest, "\r\n") || rest.find("\r\n") != rest.size() - 2) {
    why = "the report's message is not one line ending in CR LF, or more follows it";
    return -1;
  }
  return number;
}

// The common part of both ends. On status 0: standard error empty, the stop text once, and only
// line ends after it. On status 1: one report of a READ on the console with a number from
// allowed, and no stop text.
inline std::string check_end(int status, std::string_view output, std::string_view error,
                             const std::vector<int>& allowed) {
  if (status == 0) {
    if (!error.empty()) return "status 0, but standard error is not empty";
    if (count(output, kStopText) != 1) return "status 0, but the stop text is not there once";
    std::string_view after = output.substr(output.rfind(kStopText) + kStopText.size());
    while (after.substr(0, 2) == "\r\n") after.remove_prefix(2);
    if (!after.empty()) return "status 0, but something follows the stop text";
    return {};
  }
  if (status != 1) return "exit status " + std::to_string(status) + " is neither 0 nor 1";
  if (output.find(kStopText) != std::string_view::npos) {
    return "status 1, but standard output holds the stop text";
  }
  std::string why;
  const int number = report_number(error, "READ(CON)", why);
  if (number < 0) return why;
  for (const int a : allowed) {
    if (a == number) return {};
  }
  return "report number " + std::to_string(number) + " is not one this run can give";
}

}  // namespace hwfuzz
