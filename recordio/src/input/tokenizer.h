// The items of one read statement's input. Private to recordio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recordio/reader.h"

namespace recordio {

// One item of a read statement's input.
struct ListItem {
  // too_long: the read needs a character beyond the cut of an over-long line; text holds the
  // beginning of the value that runs into the cut (empty when none had begun).
  enum class Kind { value, null, slash, end_of_input, failed, too_long };
  Kind kind = Kind::null;
  std::string text;         // Kind::value: the value's text, its repeat count taken off
  std::int32_t repeat = 1;  // value and null: how many destinations the item serves
  ReadFailure failure;      // Kind::failed
};

// Cuts one read statement's input into items: separators, repeat counts, null values, the slash,
// and the end of input. Starts on a new line (made for each read statement).
// Example: "1,,2*3 4*" gives value 1, null, value "3" twice, null four times.
class Tokenizer {
 public:
  explicit Tokenizer(LineSource& source) noexcept : source_(source) {}
  ListItem next();

 private:
  LineSource& source_;
  std::string_view line_;
  std::size_t position_ = 0;
  bool have_line_ = false;
  bool cut_ = false;  // line_ is the beginning of an over-long line
  // A value was the last item and no comma has followed it yet: the next comma is its separator.
  // False at the start, so that a comma first in the statement is a null value.
  bool after_value_ = false;
};

}  // namespace recordio
