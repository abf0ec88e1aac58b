#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "recordio/fields.h"
#include "recordio/format.h"

namespace recordio {
namespace {

// The record buffer of a thread's statements, kept from one statement to the next so that a
// statement starts without an allocation. A statement that finds it taken (a record sink that
// writes another statement while handing over a record) assembles its records in its own string.
struct RecordBuffer {
  std::string text;
  bool taken = false;
};

RecordBuffer& thread_record_buffer() {
  thread_local RecordBuffer buffer;
  return buffer;
}

// The state of one output statement: the record being assembled with the blanks it still
// owes, and the open groups.
class Statement {
 public:
  Statement(const Format& format, std::span<const Value> values, RecordSink& sink)
      : format_(format),
        values_(values),
        sink_(sink),
        shared_(thread_record_buffer()),
        owns_shared_(!shared_.taken),
        record_(owns_shared_ ? shared_.text : own_) {
    shared_.taken = true;
    record_.clear();
    record_.reserve(160);  // the longest records are 133 characters
  }
  ~Statement() {
    if (owns_shared_) shared_.taken = false;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  WalkResult run();

 private:
  struct OpenGroup {
    std::size_t start;   // the item after the opening
    unsigned remaining;  // passes still to run, this one included
  };

  // Blanks owed by skips are written only in front of further characters of the same record.
  void append(std::string_view chars) {
    if (chars.empty()) return;
    record_.append(pending_, ' ');
    pending_ = 0;
    record_.append(chars);
  }

  char* append_field(int w) {
    record_.append(pending_, ' ');
    pending_ = 0;
    const std::size_t at = record_.size();
    record_.resize(at + static_cast<std::size_t>(w));
    return record_.data() + at;
  }

  // Ends the current record: blanks still owed are dropped.
  void end_record() {
    sink_.record(record_);
    record_.clear();
    pending_ = 0;
  }

  WalkError render(const Item& item, const Value& value);

  const Format& format_;
  std::span<const Value> values_;
  RecordSink& sink_;
  RecordBuffer& shared_;
  bool owns_shared_;
  std::string own_;
  std::string& record_;
  std::size_t pending_ = 0;
  std::array<OpenGroup, Format::kMaxDepth> groups_{};
  std::size_t depth_ = 0;
};

WalkError Statement::render(const Item& item, const Value& value) {
  switch (value.kind) {
    case Value::Kind::text:
      if (item.kind != ItemKind::character) return WalkError::text_item;
      append(value.text);  // the whole string, no blanks added
      return WalkError::none;
    case Value::Kind::integer:
      if (item.kind != ItemKind::integer) return WalkError::integer_item;
      put_integer_field(append_field(item.width), value.integer, item.width);
      return WalkError::none;
    case Value::Kind::real:
      switch (item.kind) {
        case ItemKind::exponent_e:
          put_exponent_field(append_field(item.width), value.real, item.width, item.decimals, 'E');
          return WalkError::none;
        case ItemKind::exponent_d:
          put_exponent_field(append_field(item.width), value.real, item.width, item.decimals, 'D');
          return WalkError::none;
        case ItemKind::fixed:
          put_fixed_field(append_field(item.width), value.real, item.width, item.decimals);
          return WalkError::none;
        default:
          return WalkError::real_item;
      }
  }
  return WalkError::none;
}

WalkResult Statement::run() {
  const std::span<const Item> items = format_.items();
  std::size_t next_value = 0;
  bool continue_seen = false;
  std::size_t pos = 0;
  for (;;) {
    const Item& item = items[pos];
    const bool values_remain = next_value < values_.size();
    switch (item.kind) {
      case ItemKind::literal:
        append(format_.text(item));
        ++pos;
        break;
      case ItemKind::skip:
        pending_ += item.count;
        ++pos;
        break;
      case ItemKind::record_end:
        end_record();
        ++pos;
        break;
      case ItemKind::group_open:
        groups_[depth_++] = OpenGroup{pos + 1, item.count};
        ++pos;
        break;
      case ItemKind::group_close: {
        OpenGroup& group = groups_[depth_ - 1];
        if (--group.remaining > 0) {
          pos = group.start;
        } else {
          --depth_;
          ++pos;
        }
        break;
      }
      case ItemKind::continue_line:
        // Only the continue item passed after the last value keeps the line open.
        if (!values_remain) continue_seen = true;
        ++pos;
        break;
      case ItemKind::format_end:
        if (!values_remain) {
          end_record();
          return {WalkError::none, continue_seen};
        }
        // Reversion could never consume the values that remain.
        if (!format_.reversion_reaches_data()) return {WalkError::values_left_over, false};
        end_record();
        pos = format_.reversion_point();
        break;
      default:  // a data item
        if (!values_remain) {
          end_record();
          return {WalkError::none, continue_seen};
        }
        if (const WalkError e = render(item, values_[next_value]); e != WalkError::none) {
          return {e, false};
        }
        ++next_value;
        ++pos;
        break;
    }
  }
}

}  // namespace

WalkResult walk(const Format& format, std::span<const Value> values, RecordSink& sink) {
  Statement statement(format, values, sink);
  return statement.run();
}

}  // namespace recordio
