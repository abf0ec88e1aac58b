// One fuzz input for the list-directed reader, run as a whole program in-process.
//
// Layout of an input: byte 0 chooses the read statement (bits 0 to 2: the number of destinations
// less one, 1 to 8; bit 3: the caller takes end of input; bit 4: standard input and output are a
// terminal), byte 1 the kind of each destination (bit i set: destination i is a double, else a
// 32-bit integer); the rest is standard input. The program repeats that read statement until it
// ends: at end of input through the stop routine when it takes end of input, otherwise through
// the error report 6501, or earlier through any other report of the reader.
//
// What is checked: the run ends in one of its own ways (program_end.h) with nothing on standard
// output but the stop text; without the end branch it can only end with a report; a report
// names a reader error, 6501 only without the end branch and 6407 only at a terminal; and every
// double destination always holds a finite value, because the reader refuses what a double
// cannot hold (6104) instead of storing an infinity or NaN.
#pragma once

#include <recordio/recordio.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_end.h"

namespace hwfuzz {

struct ReaderStatement {
  std::size_t destinations = 1;
  bool end_branch = false;
  bool terminal = false;
  std::uint8_t doubles = 0;  // bit i: destination i is a double
  std::string input;
};

inline ReaderStatement decode_reader_input(const std::uint8_t* data, std::size_t size) {
  ReaderStatement s;
  if (size > 0) {
    s.destinations = static_cast<std::size_t>(data[0] & 7u) + 1;
    s.end_branch = (data[0] & 8u) != 0;
    s.terminal = (data[0] & 16u) != 0;
  }
  if (size > 1) s.doubles = data[1];
  if (size > 2) s.input.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  return s;
}

namespace detail {

template <std::size_t... I>
recordio::ReadResult read_first(const std::array<recordio::Destination, 8>& list, bool end_branch,
                                std::index_sequence<I...>) {
  return recordio::read({list[I]...}, end_branch);
}

// recordio::read takes its list as written in the statement; this picks the statement with the
// first n destinations.
inline recordio::ReadResult read_statement(const std::array<recordio::Destination, 8>& list,
                                           std::size_t n, bool end_branch) {
  switch (n) {
    case 1:
      return read_first(list, end_branch, std::make_index_sequence<1>{});
    case 2:
      return read_first(list, end_branch, std::make_index_sequence<2>{});
    case 3:
      return read_first(list, end_branch, std::make_index_sequence<3>{});
    case 4:
      return read_first(list, end_branch, std::make_index_sequence<4>{});
    case 5:
      return read_first(list, end_branch, std::make_index_sequence<5>{});
    case 6:
      return read_first(list, end_branch, std::make_index_sequence<6>{});
    case 7:
      return read_first(list, end_branch, std::make_index_sequence<7>{});
    default:
      return read_first(list, end_branch, std::make_index_sequence<8>{});
  }
}

}  // namespace detail

// Runs the statement to the program's end; returns the first fault found, or an empty string.
inline std::string check_reader_input(const std::uint8_t* data, std::size_t size) {
  const ReaderStatement s = decode_reader_input(data, size);
  std::array<std::int32_t, 8> integers{};
  std::array<double, 8> reals{};
  std::array<recordio::Destination, 8> list{};
  for (std::size_t i = 0; i < 8; ++i) {
    integers[i] = -7;
    reals[i] = -7.5;
    if ((s.doubles >> i) & 1u) {
      list[i] = &reals[i];
    } else {
      list[i] = &integers[i];
    }
  }

  std::string fault;
  recordio::MemoryStreams io;
  io.input = s.input;
  io.terminal = s.terminal;
  // Every read takes at least one line, so the loop ends with the input.
  const int status = recordio::run_program(recordio::memory_environment(io), [&] {
    for (;;) {
      const recordio::ReadResult result =
          detail::read_statement(list, s.destinations, s.end_branch);
      for (const double x : reals) {
        if (!std::isfinite(x) && fault.empty())
          fault = "a double destination holds " + std::to_string(x);
      }
      if (result == recordio::ReadResult::end_of_input) recordio::stop();
    }
  });
  if (!fault.empty()) return fault;

  // The reader's errors; 6501 only for a read that does not take end of input, 6407 only at a
  // terminal, never 6500 (memory input cannot fail).
  std::vector<int> allowed = {6100, 6101, 6103, 6104, 6302, 6303, 6502, 6503, 6504};
  if (!s.end_branch) allowed.push_back(6501);
  if (s.terminal) allowed.push_back(6407);
  const std::string end = check_end(status, io.output, io.error, allowed);
  if (!end.empty()) return end;
  if (status == 0 && !s.end_branch) return "a read without the end branch ended with a stop";
  if (status == 0 && io.output != kStopText) return "standard output holds more than the stop text";
  if (status == 1 && !io.output.empty()) return "standard output is not empty after a report";
  return {};
}

}  // namespace hwfuzz
