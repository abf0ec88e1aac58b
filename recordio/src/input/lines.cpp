// The console's input lines: bytes from the input device cut at line ends, the terminal's record
// length, and the end-of-file mark.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "input/text.h"
#include "recordio/reader.h"

namespace recordio {
namespace {

using input::make_failure;

constexpr char kEndOfFileMark = '\x1A';
constexpr std::size_t kReadChunk = 4096;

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
    if (skipping_) {
      // The rest of a cut line: each piece is dropped as it arrives, up to the line end.
      const std::size_t lf = buffer_.find('\n', start_);
      start_ = lf == std::string::npos ? buffer_.size() : lf + 1;
      scanned_ = start_;
      if (lf == std::string::npos && !at_end_) {
        if (!fill()) return Status::failed;
        continue;
      }
      skipping_ = false;
    }
    // A long redirected line arrives in many pieces; each piece is searched once.
    const std::size_t lf = buffer_.find('\n', std::max(start_, scanned_));
    if (lf != std::string::npos) {
      const std::string_view text(buffer_.data() + start_, lf - start_);
      start_ = lf + 1;
      scanned_ = start_;
      return take(text, true);
    }
    scanned_ = buffer_.size();
    // A line that is too long already, whatever its end will be (a CR before the line end is
    // not counted), is given or refused now, before more of it is held.
    const std::size_t held = buffer_.size() - start_;
    if (terminal_ ? held > kTerminalRecord : held > kRecordLimit + 1) {
      const std::string_view text(buffer_.data() + start_, held);
      start_ = buffer_.size();
      scanned_ = start_;
      skipping_ = !at_end_;
      return take(text, false);
    }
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
  cut_ = !terminal_ && text.size() > kRecordLimit;
  if (cut_) {
    line_.assign(text.substr(0, kRecordLimit));
    return Status::line;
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

}  // namespace recordio
