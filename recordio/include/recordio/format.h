// Formats in the layout notation and the walk of one formatted output statement.
//
// A format is written once, in the layout notation, and turned into a typed item list at compile
// time, so a mistyped format does not build and nothing is parsed while the programs run:
//
//     inline constexpr recordio::Format kMenu{R"f((/, 10X, "SELECT ONE", /))f"};
//
// The notation: a comma-separated list in parentheses of
//     "text"     literal (a doubled "" stands for one quote character)
//     nX         n blanks owed before the next characters of the record (n >= 1)
//     /          record end (the commas around it may be left out, as in (//))
//     n( ... )   group, processed n times in a row (n >= 1, may nest; ( ... ) alone means 1)
//     \          continue: keep the line open after the statement's last record
//     Iw         32-bit integer, right-justified in w columns
//     Ew.d Dw.d  double in exponent form, d digits after the point (d >= 1), letter E or D
//     Fw.d       double in fixed-point form, d digits after the point (d >= 0)
//     A          character string, all of its characters
// Blanks are ignored between items; within an item they may stand only inside a literal.
//
// walk() performs one statement: values are consumed in order by the data items, records are
// assembled with pending blanks and handed to a RecordSink; the first character of each record
// is its carriage control, which the receiving unit applies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace recordio {

enum class ItemKind : std::uint8_t {
  literal,        // text
  skip,           // count blanks owed
  record_end,     // /
  group_open,     // count passes; its matching close follows later
  group_close,    // )
  continue_line,  // the continue item
  integer,        // Iw
  exponent_e,     // Ew.d
  exponent_d,     // Dw.d
  fixed,          // Fw.d
  character,      // A
  format_end,     // the closing parenthesis of the whole format
};

// True for the items that consume a value.
constexpr bool is_data(ItemKind kind) noexcept {
  return kind == ItemKind::integer || kind == ItemKind::exponent_e ||
         kind == ItemKind::exponent_d || kind == ItemKind::fixed || kind == ItemKind::character;
}

struct Item {
  ItemKind kind = ItemKind::format_end;
  std::uint16_t count = 0;        // skip: columns; group_open: passes
  std::uint16_t width = 0;        // I, E, D, F: field width w
  std::uint16_t decimals = 0;     // E, D, F: digits after the point d
  std::uint16_t text_start = 0;   // literal: offset of its text in the format's text pool
  std::uint16_t text_length = 0;  // literal: number of characters
};

namespace detail {
// Not constexpr on purpose: reaching it during the compile-time parse makes the format
// ill-formed, and the compiler's note shows the call with the reason.
inline void format_notation_error(const char* /*reason*/) {}
}  // namespace detail

class Format {
 public:
  static constexpr std::size_t kMaxItems = 128;  // format end included
  static constexpr std::size_t kMaxText = 1024;  // characters of all literals together
  static constexpr std::size_t kMaxDepth = 8;    // groups open at the same time
  static constexpr std::uint16_t kMaxNumber = 9999;

  // Parses the notation at compile time. Example: Format{R"f(("0", 7(D15.8, 2X), I4, I6))f"}
  // gives 8 items: "0", group of 7, D15.8, 2X, close, I4, I6, format end, with the reversion
  // point at the group (item 1).
  consteval Format(std::string_view notation) {
    Parser p{notation, *this};
    p.parse_format();
    finish();
  }
  // Lets a literal notation stand where a Format is expected: write(unit, "(A, \\)", {...}).
  template <std::size_t N>
  consteval Format(const char (&notation)[N]) : Format(std::string_view(notation, N - 1)) {}

  // The items in order; the last one is the format end.
  constexpr std::span<const Item> items() const noexcept { return {items_, item_count_}; }
  constexpr std::string_view text(const Item& item) const noexcept {
    return {text_ + item.text_start, item.text_length};
  }
  // Where the walk goes on when the format end is met while values remain: the opening of the
  // last group at the outermost level, or the first item when the format has no group.
  constexpr std::size_t reversion_point() const noexcept { return reversion_point_; }
  constexpr bool has_data() const noexcept { return has_data_; }
  // Whether the items from the reversion point on hold a data item, i.e. whether reversion
  // can ever consume another value.
  constexpr bool reversion_reaches_data() const noexcept { return reversion_reaches_data_; }

 private:
  struct Parser {
    std::string_view s;
    Format& f;
    std::size_t i = 0;
    std::size_t depth = 0;

    consteval bool at_end() const { return i >= s.size(); }
    consteval char peek() const { return at_end() ? '\0' : s[i]; }
    consteval void skip_blanks() {
      while (!at_end() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    static consteval bool is_digit(char c) { return c >= '0' && c <= '9'; }

    consteval std::uint16_t number() {
      if (!is_digit(peek())) detail::format_notation_error("a number is missing");
      unsigned n = 0;
      while (is_digit(peek())) {
        n = n * 10 + static_cast<unsigned>(s[i] - '0');
        if (n > kMaxNumber) detail::format_notation_error("number above 9999");
        ++i;
      }
      return static_cast<std::uint16_t>(n);
    }

    consteval void add(Item item) {
      if (f.item_count_ >= kMaxItems - 1) detail::format_notation_error("too many items");
      f.items_[f.item_count_++] = item;
    }

    consteval void parse_format() {
      skip_blanks();
      if (peek() != '(') detail::format_notation_error("a format starts with (");
      ++i;
      parse_list();
      skip_blanks();
      if (!at_end()) detail::format_notation_error("characters after the closing )");
    }

    // Items up to and including the ")" that closes the list.
    consteval void parse_list() {
      skip_blanks();
      if (peek() == ')') {
        if (depth > 0) detail::format_notation_error("empty group");
        ++i;
        return;
      }
      for (;;) {
        skip_blanks();
        const bool was_slash = peek() == '/';
        parse_item();
        skip_blanks();
        const char c = peek();
        if (c == ')') {
          ++i;
          return;
        }
        if (c == ',') {
          ++i;
          skip_blanks();
          if (peek() == ',' || peek() == ')') detail::format_notation_error("empty item");
          continue;
        }
        if (was_slash || c == '/') continue;  // a record end needs no comma around it
        if (at_end()) detail::format_notation_error("missing )");
        detail::format_notation_error("expected , or )");
      }
    }

    consteval void parse_item() {
      const char c = peek();
      if (c == '"') return literal();
      if (c == '/') {
        ++i;
        return add(Item{.kind = ItemKind::record_end});
      }
      if (c == '\\') {
        ++i;
        return add(Item{.kind = ItemKind::continue_line});
      }
      if (c == '(') return group(1);
      if (is_digit(c)) {
        const std::uint16_t n = number();
        if (n == 0) detail::format_notation_error("a count must be at least 1");
        if (peek() == 'X') {
          ++i;
          return add(Item{.kind = ItemKind::skip, .count = n});
        }
        if (peek() == '(') return group(n);
        detail::format_notation_error("a count stands only before X or (");
      }
      switch (c) {
        case 'A':
          ++i;
          return add(Item{.kind = ItemKind::character});
        case 'I': {
          ++i;
          const std::uint16_t w = number();
          if (w == 0) detail::format_notation_error("field width 0");
          return add(Item{.kind = ItemKind::integer, .width = w});
        }
        case 'E':
        case 'D':
        case 'F': {
          ++i;
          const std::uint16_t w = number();
          if (w == 0) detail::format_notation_error("field width 0");
          if (peek() != '.') detail::format_notation_error("Ew.d, Dw.d and Fw.d need .d");
          ++i;
          const std::uint16_t d = number();
          if (c != 'F' && d == 0) detail::format_notation_error("exponent form needs d >= 1");
          const ItemKind kind = c == 'E'   ? ItemKind::exponent_e
                                : c == 'D' ? ItemKind::exponent_d
                                           : ItemKind::fixed;
          return add(Item{.kind = kind, .width = w, .decimals = d});
        }
        default:
          break;
      }
      if (at_end()) detail::format_notation_error("missing )");
      detail::format_notation_error("unknown item");
    }

    consteval void literal() {
      ++i;  // opening quote
      Item item{.kind = ItemKind::literal, .text_start = static_cast<std::uint16_t>(f.text_size_)};
      for (;;) {
        if (at_end()) detail::format_notation_error("unterminated literal");
        char ch = s[i++];
        if (ch == '"') {
          if (peek() != '"') break;
          ++i;  // "" inside a literal is one quote
        }
        if (f.text_size_ >= kMaxText) detail::format_notation_error("literals too long");
        f.text_[f.text_size_++] = ch;
        ++item.text_length;
      }
      add(item);
    }

    consteval void group(std::uint16_t n) {
      ++i;  // (
      if (++depth > kMaxDepth) detail::format_notation_error("groups nested too deep");
      add(Item{.kind = ItemKind::group_open, .count = n});
      parse_list();
      add(Item{.kind = ItemKind::group_close});
      --depth;
    }
  };

  consteval void finish() {
    items_[item_count_++] = Item{.kind = ItemKind::format_end};
    std::size_t depth = 0;
    for (std::size_t k = 0; k < item_count_; ++k) {
      const ItemKind kind = items_[k].kind;
      if (kind == ItemKind::group_open && depth++ == 0) reversion_point_ = k;
      if (kind == ItemKind::group_close) --depth;
      if (is_data(kind)) has_data_ = true;
    }
    for (std::size_t k = reversion_point_; k < item_count_; ++k) {
      if (is_data(items_[k].kind)) reversion_reaches_data_ = true;
    }
  }

  Item items_[kMaxItems]{};
  char text_[kMaxText]{};
  std::size_t item_count_ = 0;
  std::size_t text_size_ = 0;
  std::size_t reversion_point_ = 0;
  bool has_data_ = false;
  bool reversion_reaches_data_ = false;
};

// One value of a statement's value list. Holds a view of a string, so the text must outlive the
// statement (it does for the values of a braced list in the call).
struct Value {
  enum class Kind : std::uint8_t { integer, real, text };

  constexpr Value(std::int32_t x) noexcept : kind(Kind::integer), integer(x) {}
  constexpr Value(double x) noexcept : kind(Kind::real), real(x) {}
  constexpr Value(std::string_view s) noexcept : kind(Kind::text), text(s) {}
  constexpr Value(const char* s) noexcept : Value(std::string_view(s)) {}
  Value(const std::string& s) noexcept : Value(std::string_view(s)) {}
  // A bool or a char would silently become an integer.
  Value(bool) = delete;
  Value(char) = delete;

  Kind kind;
  std::int32_t integer = 0;
  double real = 0.0;
  std::string_view text;
};

// Receives every finished record of a statement, in order; its first character is the carriage
// control (a record may be empty).
class RecordSink {
 public:
  virtual void record(std::string_view chars) = 0;

 protected:
  ~RecordSink() = default;
};

enum class WalkError {
  none,
  text_item,         // a string met a data item other than A (report 6205)
  real_item,         // a double met a data item other than E, D or F (report 6206)
  integer_item,      // an integer met a data item other than I (report 6207)
  values_left_over,  // values remain and the format (from its reversion point) holds no data item
};

struct WalkResult {
  WalkError error = WalkError::none;
  bool continue_seen = false;  // the continue item was passed after the last value
};

// Performs one output statement: walks format with values, hands every record to sink (always
// at least one). On an error the walk stops at once: records already handed over stay handed
// over, the unfinished record is dropped, and the error is returned.
// Example: walk(Format{R"f((/, 10X, "SELECT ONE", /))f"}, {}, sink) hands over "",
// "          SELECT ONE" and "".
WalkResult walk(const Format& format, std::span<const Value> values, RecordSink& sink);

}  // namespace recordio
