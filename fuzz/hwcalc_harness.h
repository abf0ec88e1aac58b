// One fuzz input for hwcalc: the whole input as the typed dialogue of a run in-process, once with
// redirected streams and once at a terminal, the printer in memory.
//
// What is checked besides the program's own ends (program_end.h):
//   - at most fifty listings, one for each completed estimate read: on status 0 as many listings
//     as estimate prompts, on status 1 at most one prompt more (the read that failed);
//   - the menus: on status 0 one more menu than listings (the pass stopped by a selection outside
//     1 to 7), or fifty menus after the fiftieth listing; on status 1 one more menu than listings
//     (every read that can fail belongs to a pass whose menu is shown and whose listing is not);
//   - the printer holds nothing when no listing was printed, and ends with the CR LF of its
//     closing when one was;
//   - a report names a reader error (6501 included: the calculator does not take end of input;
//     6407 only at a terminal).
#pragma once

#include <hwprops/legacy.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program_end.h"
#include "run.h"

namespace hwfuzz {

inline constexpr std::string_view kMenuTitle = "SELECT ONE";
inline constexpr std::string_view kEstimatePrompt = "Enter L,  and Estimates of (T,V)    L,T,V = ";
// The ruler under the solver's name that opens every listing.
inline constexpr std::string_view kListingRuler = "\r\n         ------";
inline constexpr std::size_t kMaxPasses = 50;

// The faults of one run's bytes, or an empty string.
inline std::string check_calculator_run(int status, const recordio::MemoryStreams& io) {
  // The reader's errors, 6501 included (the calculator does not take end of input); 6407 only
  // at a terminal.
  std::vector<int> allowed = {6100, 6101, 6103, 6104, 6302, 6303, 6501, 6502, 6503, 6504};
  if (io.terminal) allowed.push_back(6407);
  const std::string end = check_end(status, io.output, io.error, allowed);
  if (!end.empty()) return end;
  const std::size_t listings = count(io.printer, kListingRuler);
  const std::size_t prompts = count(io.output, kEstimatePrompt);
  const std::size_t menus = count(io.output, kMenuTitle);
  if (listings > kMaxPasses) return std::to_string(listings) + " listings, more than fifty";
  if (status == 0 && prompts != listings) {
    return std::to_string(prompts) + " estimate prompts but " + std::to_string(listings) +
           " listings after a stop";
  }
  if (status == 1 && prompts != listings && prompts != listings + 1) {
    return std::to_string(prompts) + " estimate prompts but " + std::to_string(listings) +
           " listings after a report";
  }
  const bool stopped_by_selection = menus == listings + 1;
  const bool fifty_passes = listings == kMaxPasses && menus == kMaxPasses;
  if (status == 0 && !stopped_by_selection && !fifty_passes) {
    return std::to_string(menus) + " menus and " + std::to_string(listings) +
           " listings after a stop";
  }
  if (status == 1 && menus != listings + 1) {
    return std::to_string(menus) + " menus and " + std::to_string(listings) +
           " listings after a report";
  }
  if (listings == 0 && !io.printer.empty()) return "the printer got bytes but no listing";
  if (listings > 0 && !ends_with(io.printer, "\r\n")) {
    return "the printer does not end with the CR LF of its closing";
  }
  return {};
}

// Runs input redirected and at a terminal; returns the first fault found, or an empty string.
inline std::string check_calculator_input(const std::uint8_t* data, std::size_t size) {
  for (const bool terminal : {false, true}) {
    recordio::MemoryStreams io;
    io.input.assign(reinterpret_cast<const char*>(data), size);
    io.terminal = terminal;
    // A program starts with the solver state zero; a run in the same process after another one
    // must too, so that each input gives the same bytes whatever ran before it.
    SOLVST = SolvstRecord{};
    const int status = hwcalc::run(recordio::memory_environment(io));
    std::string fault = check_calculator_run(status, io);
    if (!fault.empty()) return (terminal ? "at a terminal: " : "redirected: ") + fault;
  }
  return {};
}

}  // namespace hwfuzz
