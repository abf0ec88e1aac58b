// One fuzz input for hwtables: the whole input as standard input of a run in-process, once with
// redirected streams and once at a terminal.
//
// What is checked besides the program's own ends (program_end.h):
//   - status 0: the closing block is printed and holds exactly one row per set read, the sets
//     being counted by the prompts (one before every read, the last one answered by the end of
//     input), so no set is lost or invented; standard output ends with CR LF, the stop text and
//     the CR LF of closing the console, whose line the pages left open;
//   - status 1: a report of the reader that this input can give (never 6501: the program takes
//     end of input; 6407 only at a terminal), and none of Tables 2 to 6 printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program_end.h"
#include "run.h"

namespace hwfuzz {

inline constexpr std::string_view kTablesPrompt =
    "Please Enter K,L,VI1,VI2,VO1,VO2 (enter ^Z to quit)";
inline constexpr std::string_view kClosingHeading =
    "ISENTROPIC EXPANSION COEFFICIENT     JOULE THOMSON COEFFICIENT     ACOUSTIC VELOCITY";

// The faults of one run's bytes, or an empty string.
inline std::string check_tables_run(int status, const recordio::MemoryStreams& io) {
  // The reader's errors but 6501 (the program takes end of input); 6407 only at a terminal.
  std::vector<int> allowed = {6100, 6101, 6103, 6104, 6302, 6303, 6502, 6503, 6504};
  if (io.terminal) allowed.push_back(6407);
  const std::string end = check_end(status, io.output, io.error, allowed);
  if (!end.empty()) return end;
  const std::string_view out = io.output;
  if (status == 1) {
    if (out.find("PAGE :  2") != std::string_view::npos) {
      return "a run that ended with a report printed Table 2";
    }
    return {};
  }
  const std::size_t prompts = count(out, kTablesPrompt);
  if (prompts == 0) return "no prompt";
  if (!ends_with(out, std::string("\r\n") + std::string(kStopText) + "\r\n")) {
    return "standard output does not end with CR LF, the stop text and CR LF";
  }
  const std::size_t heading = out.rfind(kClosingHeading);
  if (heading == std::string_view::npos) return "no closing block";
  // After the heading: the empty record of its last /, one record per set, then the CR LF that
  // the stop routine writes on the open line before the stop text.
  const std::size_t from = heading + kClosingHeading.size();
  const std::string_view rows = out.substr(from, out.rfind(kStopText) - from);
  const std::size_t sets = prompts - 1;
  if (count(rows, "\r\n") != sets + 2) {
    return std::to_string(sets) + " sets read, but the closing block has " +
           std::to_string(count(rows, "\r\n") - 2) + " rows";
  }
  return {};
}

// Runs input redirected and at a terminal; returns the first fault found, or an empty string.
inline std::string check_tables_input(const std::uint8_t* data, std::size_t size) {
  for (const bool terminal : {false, true}) {
    recordio::MemoryStreams io;
    io.input.assign(reinterpret_cast<const char*>(data), size);
    io.terminal = terminal;
    const int status = hwtables::run(recordio::memory_environment(io));
    std::string fault = check_tables_run(status, io);
    if (!fault.empty()) return (terminal ? "at a terminal: " : "redirected: ") + fault;
  }
  return {};
}

}  // namespace hwfuzz
