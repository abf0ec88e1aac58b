// The list-directed reader: free-form numeric input from the console.
//
// A read names its destinations; the reader fills them from standard input, one value per
// destination, from as many input lines as it takes:
//
//   int32_t K = -1, L = -1; double A = -1.0, B = -1.0;
//   read({&K, &L, &A, &B}, true);      // input "4, 100  2*1.5D5"  ->  K 4, L 100, A = B = 150000
//
// Values are separated by blanks or tabs, or by a comma with or without blanks around it; a line
// end acts as a blank. Two commas in a row, or a comma first in the statement, leave their
// destination alone (a null value); a slash leaves it and every later one alone. r*v gives v to
// the next r destinations, r* gives them null values. Integers are a sign and decimal digits, or
// base#digits (base 2 to 36; #digits is base 16); reals have an optional decimal point and an
// exponent that starts with E, D (either case) or a bare sign: 1.5D3, 1.5e3 and 1.5+3 are 1500.
//
// Every read starts on a new input line, and the reader takes a line only when it needs its next
// character, so the rest of a line after the last destination's value is never used and the
// following line is never touched. A line whose last character is the end-of-file mark 0x1A
// (typed as ^Z) ends the input like the end of the file; 0x1A at the very end of the input, after
// the last line end or in place of it, is no line at all.
//
// Errors end the program with the run-time error report ": READ(CON)":
//   6100 integer outside the 32-bit range        6407 line typed at a terminal longer than the
//   record 6101 integer with a character not a digit    6500 standard input cannot be read 6103 not
//   a real constant, or over 100 chars  6501 end of input and the caller does not take it 6104 real
//   beyond the range of a double       6502 repeat count below 1 6302 a further # after a base
//   other than 10  6503 a second repeat count in one value 6303 base outside 2 to 36 6504 text or
//   complex form where a number belongs
// A real too small for a double is not an error: it reads as zero with its sign (1e-400 -> 0.0),
// while every value a double can hold, the subnormal ones included, reads as the nearest double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "recordio/devices.h"

namespace recordio {

using Destination = std::variant<std::int32_t*, double*>;
enum class ReadResult { completed, end_of_input };

// One list-directed read on the console ("CON"). Returns completed when every destination got its
// value or kept its old one as a null value or a slash says; returns end_of_input only when
// end_branch is true (destinations already filled by this read keep their new values). Every
// other outcome ends the program with a run-time error report, as does end of input without the
// end branch (6501).
ReadResult read(std::initializer_list<Destination> list, bool end_branch);

// ---- The reader's core, apart from the program's units (tests drive it on memory input) ----

// A reader error: its report number (0 for none) and the message a user reads.
struct ReadFailure {
  int number = 0;
  std::string message;
};

// The input lines of the console. Lives as long as the console: bytes read from the device beyond
// the current line wait for the next read statement.
class LineSource {
 public:
  // The record that holds a line typed at a terminal: 132 characters, the line end counted as one.
  static constexpr std::size_t kTerminalRecord = 132;
  // The most characters of a line of redirected input that are held: a longer line is cut there
  // and the rest of it skipped as it is read, so memory stays bounded whatever the input; a read
  // that needs a character beyond the cut fails as an over-long value does (6101, 6103).
  static constexpr std::size_t kRecordLimit = 65536;

  enum class Status { line, end_of_input, failed };

  // terminal: the lines are typed at a terminal, where the record length applies; lines of
  // redirected input are taken up to kRecordLimit characters.
  LineSource(std::shared_ptr<InputDevice> device, bool terminal);

  // Takes the next line: Status::line with its characters in line() (without the line end, LF or
  // CR LF), end_of_input at the end of the file or at a line ending in 0x1A, or failed (6407,
  // 6500) with failure(). A redirected line longer than kRecordLimit gives its first kRecordLimit
  // characters with cut() true; its end (an end-of-file mark there included) is never looked at.
  Status next_line();
  std::string_view line() const noexcept { return line_; }
  bool cut() const noexcept { return cut_; }
  const ReadFailure& failure() const noexcept { return failure_; }

 private:
  Status take(std::string_view text, bool has_line_end);
  bool fill();

  std::shared_ptr<InputDevice> device_;
  bool terminal_;
  std::string buffer_;
  std::size_t start_ = 0;
  std::size_t scanned_ = 0;  // buffer_ holds no line end before this offset past start_
  bool at_end_ = false;
  bool skipping_ = false;  // the rest of a cut line is still to be read past
  bool cut_ = false;
  std::string line_;
  ReadFailure failure_;
};

// One read statement's values from source into list. failure.number is 0 unless a value failed;
// destinations get their values as they are read, so those before a failure, a slash or the end of
// input keep what they got.
struct ListOutcome {
  ReadResult result = ReadResult::completed;
  ReadFailure failure;
};
ListOutcome read_list(LineSource& source, std::span<const Destination> list);

}  // namespace recordio
