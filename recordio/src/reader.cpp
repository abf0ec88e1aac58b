#include "recordio/reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>
#include <utility>

#include "recordio/runtime.h"
#include "recordio/units.h"
#include "runtime_state.h"

namespace recordio {
namespace {

constexpr char kEndOfFileMark = '\x1A';
// Only this many characters of a real value are meaningful; a longer one is refused.
constexpr std::size_t kRealLength = 100;
constexpr std::size_t kReadChunk = 4096;

ReadFailure make_failure(int number, std::string message) {
  return {number, std::move(message)};
}

// The value as the message shows it: in quotes, a long one cut short.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  if (text.size() > kShown) {
    q.append(text.substr(0, kShown));
    q.append("...");
  } else {
    q.append(text);
  }
  q.append("\"");
  return q;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool ends_value(char c) {
  return is_blank(c) || c == ',' || c == '/';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The value of a digit in any base up to 36 (letters in either case), or -1.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// Text and complex constants start like this; neither destination type takes them.
bool starts_text_or_complex(std::string_view text) {
  return !text.empty() && (text.front() == '\'' || text.front() == '(');
}

ReadFailure text_or_complex(std::string_view text) {
  return make_failure(6504, "the value " + quoted(text) +
                                " is a text or a complex number, but a number was expected");
}

}  // namespace

LineSource::LineSource(std::shared_ptr<InputDevice> device, bool terminal)
    : device_(std::move(device)), terminal_(terminal) {}

bool LineSource::fill() {
  buffer_.erase(0, start_);
  scanned_ -= start_;
  start_ = 0;
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadChunk);
  InputDevice::Outcome outcome{};
  do {
    outcome = device_->read_some(buffer_.data() + old_size, kReadChunk);
  } while (outcome.error == EINTR);
  buffer_.resize(old_size + outcome.count);
  if (outcome.error != 0) {
    failure_ = make_failure(
        6500, std::string("standard input cannot be read: ") + std::strerror(outcome.error));
    return false;
  }
  if (outcome.count == 0) at_end_ = true;
  return true;
}

LineSource::Status LineSource::next_line() {
  for (;;) {
    // A long redirected line arrives in many pieces; each piece is searched once.
    const std::size_t lf = buffer_.find('\n', std::max(start_, scanned_));
    if (lf != std::string::npos) {
      const std::string_view text(buffer_.data() + start_, lf - start_);
      start_ = lf + 1;
      scanned_ = start_;
      return take(text, true);
    }
    scanned_ = buffer_.size();
    if (at_end_) {
      // Not remembered: a terminal delivers more after an end of file typed at it.
      at_end_ = false;
      if (start_ == buffer_.size()) return Status::end_of_input;
      const std::string_view text(buffer_.data() + start_, buffer_.size() - start_);
      start_ = buffer_.size();
      scanned_ = start_;
      return take(text, false);
    }
    if (!fill()) return Status::failed;
  }
}

LineSource::Status LineSource::take(std::string_view text, bool has_line_end) {
  // A CR before the line end belongs to the line end (lines written with CR LF).
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (terminal_ && text.size() + 1 > kTerminalRecord) {
    failure_ = make_failure(6407, "the input line is longer than " +
                                      std::to_string(kTerminalRecord - 1) + " characters");
    return Status::failed;
  }
  if (has_line_end) {
    if (!text.empty() && text.back() == kEndOfFileMark) return Status::end_of_input;
  } else {
    // The end-of-file mark a redirected file may end with marks where the file ends; it is not
    // part of the last line.
    while (!text.empty() && text.back() == kEndOfFileMark) text.remove_suffix(1);
    if (text.empty()) return Status::end_of_input;
  }
  line_.assign(text);
  return Status::line;
}

ListItem Tokenizer::next() {
  for (;;) {
    if (!have_line_ || position_ == line_.size()) {
      // The line end acts as a blank: blanks and empty lines before a value are skipped.
      switch (source_.next_line()) {
        case LineSource::Status::line:
          line_ = source_.line();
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

Parsed<std::int32_t> parse_integer(std::string_view text) {
  if (starts_text_or_complex(text)) return {0, text_or_complex(text)};
  const auto not_integer = [&] {
    return Parsed<std::int32_t>{
        0, make_failure(6101, "the value " + quoted(text) +
                                  " is not an integer: only a sign and digits may be typed")};
  };
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude may reach 2147483648 for a negative value only.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t radix = 10;
  std::int64_t magnitude = 0;
  bool any_digit = false;
  bool beyond = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      // The digits before a '#' name the base, read in decimal; a base other than ten has been
      // chosen already when a further '#' follows.
      if (radix != 10) {
        return {0, make_failure(6302, "the value " + quoted(text) + " has a further # after base " +
                                          std::to_string(radix))};
      }
      const std::int64_t base = any_digit ? magnitude : 16;
      if (beyond || base < 2 || base > 36) {
        return {0, make_failure(6303, "the base of " + quoted(text) + " is outside 2 to 36")};
      }
      radix = base;
      magnitude = 0;
      any_digit = false;
      continue;
    }
    const int d = digit_value(c);
    if (d < 0 || d >= radix) return not_integer();
    any_digit = true;
    if (!beyond) {
      magnitude = magnitude * radix + d;
      beyond = magnitude > limit;
    }
  }
  if (!any_digit) return not_integer();
  if (beyond) {
    return {0, make_failure(6100, "the value " + quoted(text) +
                                      " is outside the integer range -2147483648 to 2147483647")};
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), {}};
}

Parsed<double> parse_real(std::string_view text) {
  if (starts_text_or_complex(text)) return {0.0, text_or_complex(text)};
  const auto not_real = [&] {
    return Parsed<double>{0.0,
                          make_failure(6103, "the value " + quoted(text) + " is not a number")};
  };
  if (text.size() > kRealLength) {
    return {0.0, make_failure(6103, "a number of " + std::to_string(text.size()) +
                                        " characters was typed; at most 100 are allowed")};
  }

  // The grammar first: sign, digits with an optional point, and an exponent after E, D (either
  // case) or directly after a sign; then the canonical form "-digits.digitse-digits" that
  // from_chars converts.
  std::string canonical;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (negative) canonical.push_back('-');
  const std::size_t mantissa_begin = i;
  std::size_t digits = 0;
  std::size_t integer_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      ++digits;
      if (!point) ++integer_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return not_real();
  const std::string_view mantissa = text.substr(mantissa_begin, i - mantissa_begin);
  canonical.append(mantissa);

  std::int64_t exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    bool exponent_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        exponent_negative = text[i] == '-';
        ++i;
      }
    } else if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++i;
    } else {
      return not_real();
    }
    const std::size_t exponent_begin = i;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000);
    }
    if (i == exponent_begin || i != text.size()) return not_real();
    if (exponent_negative) exponent = -exponent;
    canonical.push_back('e');
    if (exponent_negative) canonical.push_back('-');
    canonical.append(text.substr(exponent_begin, i - exponent_begin));
  }

  double value = 0.0;
  const char* first = canonical.data();
  const char* last = first + canonical.size();
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc() && r.ptr == last) return {value, {}};
  if (r.ec != std::errc::result_out_of_range) return not_real();

  // Out of range either way: from the decimal exponent of the first significant digit tell a value
  // too large for a double (an error) from one too small for it (zero with its sign, as the
  // nearest double).
  std::int64_t order = 0;
  std::size_t seen = 0;
  bool significant = false;
  for (const char c : mantissa) {
    if (c == '.') continue;
    ++seen;
    if (c != '0') {
      order = static_cast<std::int64_t>(integer_digits) - static_cast<std::int64_t>(seen);
      significant = true;
      break;
    }
  }
  if (!significant || order + exponent < 0) return {negative ? -0.0 : 0.0, {}};
  return {0.0, make_failure(6104, "the value " + quoted(text) + " is too large for a real number")};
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
