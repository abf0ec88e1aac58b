// One read statement: its input cut into items (separators, repeat counts, null values, the
// slash), the items given to the destinations, and the read on the console with its reports.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "input/numeric.h"
#include "input/text.h"
#include "input/tokenizer.h"
#include "recordio/reader.h"
#include "recordio/runtime.h"
#include "recordio/units.h"
#include "run/program_end.h"

namespace recordio {
namespace {

using input::ends_value;
using input::is_blank;
using input::is_digit;
using input::make_failure;
using input::quoted;

// The read needs more of an over-long line than is held: refused as a value too long for its
// destination is, a real's with 6103 and an integer's with 6101.
ReadFailure too_long(std::string_view text, const Destination& destination) {
  const int number = std::holds_alternative<double*>(destination) ? 6103 : 6101;
  const std::string limit = std::to_string(LineSource::kRecordLimit);
  if (text.empty()) {
    return make_failure(number, "the input line goes on past the " + limit +
                                    " characters a line may hold");
  }
  return make_failure(number, "the value " + quoted(text) + " goes on past the " + limit +
                                  " characters a line may hold");
}

}  // namespace

ListItem Tokenizer::next() {
  for (;;) {
    if (have_line_ && cut_ && position_ == line_.size()) {
      return {ListItem::Kind::too_long, {}, 0, {}};
    }
    if (!have_line_ || position_ == line_.size()) {
      // The line end acts as a blank: blanks and empty lines before a value are skipped.
      switch (source_.next_line()) {
        case LineSource::Status::line:
          line_ = source_.line();
          cut_ = source_.cut();
          position_ = 0;
          have_line_ = true;
          continue;
        case LineSource::Status::end_of_input:
          return {ListItem::Kind::end_of_input, {}, 0, {}};
        case LineSource::Status::failed:
          return {ListItem::Kind::failed, {}, 0, source_.failure()};
      }
    }
    const char c = line_[position_];
    if (is_blank(c)) {
      ++position_;
      continue;
    }
    if (c == ',') {
      ++position_;
      if (after_value_) {
        after_value_ = false;
        continue;
      }
      return {ListItem::Kind::null, {}, 1, {}};
    }
    if (c == '/') {
      ++position_;
      return {ListItem::Kind::slash, {}, 0, {}};
    }
    break;
  }

  const std::size_t begin = position_;
  while (position_ < line_.size() && !ends_value(line_[position_])) ++position_;
  const std::string_view text = line_.substr(begin, position_ - begin);
  after_value_ = true;
  // Where the value ends is beyond what was held of the line.
  if (cut_ && position_ == line_.size()) {
    return {ListItem::Kind::too_long, std::string(text), 0, {}};
  }

  // A repeat count is a decimal integer before the first '*'; a value whose text before the '*'
  // is anything else is no repeat and is refused by the conversion.
  const std::size_t star = text.find('*');
  if (star == std::string_view::npos) return {ListItem::Kind::value, std::string(text), 1, {}};
  const std::string_view count_text = text.substr(0, star);
  std::size_t i = 0;
  bool negative = false;
  if (i < count_text.size() && (count_text[i] == '+' || count_text[i] == '-')) {
    negative = count_text[i] == '-';
    ++i;
  }
  if (i == count_text.size()) return {ListItem::Kind::value, std::string(text), 1, {}};
  std::int64_t count = 0;
  for (; i < count_text.size(); ++i) {
    if (!is_digit(count_text[i])) return {ListItem::Kind::value, std::string(text), 1, {}};
    // A count beyond the 32-bit range serves every destination left just as well.
    count = std::min<std::int64_t>(count * 10 + (count_text[i] - '0'),
                                   std::numeric_limits<std::int32_t>::max());
  }
  if (negative || count < 1) {
    return {ListItem::Kind::failed,
            {},
            0,
            make_failure(6502, "the repeat count in " + quoted(text) + " is below 1")};
  }
  const std::string_view repeated = text.substr(star + 1);
  if (repeated.find('*') != std::string_view::npos) {
    return {ListItem::Kind::failed,
            {},
            0,
            make_failure(6503, "the value " + quoted(text) + " has a second repeat count")};
  }
  const auto repeat = static_cast<std::int32_t>(count);
  if (repeated.empty()) return {ListItem::Kind::null, {}, repeat, {}};
  return {ListItem::Kind::value, std::string(repeated), repeat, {}};
}

ListOutcome read_list(LineSource& source, std::span<const Destination> list) {
  Tokenizer tokens(source);
  ListItem item;
  std::int32_t left = 0;
  for (const Destination& destination : list) {
    if (left == 0) {
      item = tokens.next();
      switch (item.kind) {
        case ListItem::Kind::slash:
          return {ReadResult::completed, {}};
        case ListItem::Kind::end_of_input:
          return {ReadResult::end_of_input, {}};
        case ListItem::Kind::failed:
          return {ReadResult::completed, item.failure};
        case ListItem::Kind::too_long:
          return {ReadResult::completed, too_long(item.text, destination)};
        case ListItem::Kind::value:
        case ListItem::Kind::null:
          break;
      }
      left = item.repeat;
    }
    --left;
    if (item.kind == ListItem::Kind::null) continue;
    ReadFailure failed = std::visit(
        [&](auto* target) -> ReadFailure {
          using Target = std::remove_pointer_t<decltype(target)>;
          Parsed<Target> parsed;
          if constexpr (std::is_same_v<Target, double>) {
            parsed = parse_real(item.text);
          } else {
            parsed = parse_integer(item.text);
          }
          if (parsed.failure.number == 0) *target = parsed.value;
          return parsed.failure;
        },
        destination);
    if (failed.number != 0) return {ReadResult::completed, std::move(failed)};
  }
  return {ReadResult::completed, {}};
}

ReadResult read(std::initializer_list<Destination> list, bool end_branch) {
  Runtime& runtime = current_runtime();
  Unit& console = runtime.console_input();
  console.begin_read();
  // The prompt must be on the screen before the program waits; a refusal of earlier output
  // surfaces here as the write error it is.
  runtime.flush_checked();
  const ListOutcome outcome =
      read_list(runtime.input(), std::span<const Destination>(list.begin(), list.size()));
  // A failed read has ended the typed line as well: the report's closing of the units owes the
  // console no line end for it.
  console.end_read();
  if (outcome.failure.number != 0) {
    fail(outcome.failure.number, Statement::read, console.name(), outcome.failure.message);
  }
  if (outcome.result == ReadResult::end_of_input && !end_branch) {
    fail(6501, Statement::read, console.name(), "the input ended while more values were expected");
  }
  return outcome.result;
}

}  // namespace recordio
