#include "recordio/devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "output/system_devices.h"

namespace recordio {
namespace {

// Large enough that a whole table page goes out in one system write; small enough not to matter.
constexpr std::size_t kBufferSize = 16384;

}  // namespace

Refusal refusal_for(int error) noexcept {
  switch (error) {
    case EACCES:
    case EPERM:
    case EBADF:  // a standard stream closed by the caller, or opened for reading only
      return Refusal::access_denied;
    case ENOSPC:
    case EDQUOT:
      return Refusal::no_space;
    default:
      return Refusal::none;
  }
}

void OutputDevice::put(std::string_view bytes) {
  if (dropping_) return;
  queued_.append(bytes);
  if (queued_.size() >= kBufferSize) write_out();
}

void OutputDevice::flush() {
  if (!queued_.empty()) write_out();
}

void OutputDevice::write_out() {
  std::string_view rest = queued_;
  while (!rest.empty() && !dropping_) {
    const Outcome outcome = write_some(rest);
    if (outcome.error == 0) {
      // A device that takes nothing is a short write, which is not reported.
      if (outcome.accepted == 0) break;
      rest.remove_prefix(std::min(outcome.accepted, rest.size()));
      continue;
    }
    if (outcome.error == EINTR) continue;
    if (outcome.error == EPIPE) {
      // Whoever read the pipe has gone (a pager quit early): the program goes on, quietly.
      dropping_ = true;
      break;
    }
    const Refusal refusal = refusal_for(outcome.error);
    if (refusal != Refusal::none) {
      if (refusal_ == Refusal::none) {
        refusal_ = refusal;
        reason_ = std::strerror(outcome.error);
      }
      dropping_ = true;
    }
    // Every other error is a short write, which is not reported: the rest of this buffer is lost.
    break;
  }
  queued_.clear();
}

FdOutput::~FdOutput() {
  if (owned_) ::close(fd_);
}

OutputDevice::Outcome FdOutput::write_some(std::string_view bytes) {
  const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
  if (n < 0) return {0, errno};
  return {static_cast<std::size_t>(n), 0};
}

OutputDevice::Outcome StdioOutput::write_some(std::string_view bytes) {
  errno = 0;
  const std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), stream_);
  if (n < bytes.size()) {
    const int error = errno;
    std::clearerr(stream_);
    return {n, error == 0 ? EIO : error};
  }
  if (std::fflush(stream_) != 0) {
    const int error = errno;
    std::clearerr(stream_);
    return {0, error == 0 ? EIO : error};
  }
  return {n, 0};
}

OutputDevice::Outcome MemoryOutput::write_some(std::string_view bytes) {
  if (refuse_with_ != 0) return {0, refuse_with_};
  sink_->append(bytes);
  return {bytes.size(), 0};
}

InputDevice::Outcome FdInput::read_some(char* buffer, std::size_t size) {
  const ssize_t n = ::read(fd_, buffer, size);
  if (n < 0) return {0, errno};
  return {static_cast<std::size_t>(n), 0};
}

InputDevice::Outcome MemoryInput::read_some(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, text_.size() - position_);
  std::memcpy(buffer, text_.data() + position_, n);
  position_ += n;
  return {n, 0};
}

OpenOutcome open_for_appending(const std::string& path, bool create) {
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
  if (create) flags |= O_CREAT;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {nullptr, errno};
  // A program started with a standard stream closed would get that stream's number here, and
  // the console's output (or its input, or the error report) would then go to this file. Above
  // the standard numbers the closed stream stays closed and its use fails as it should.
  if (fd <= STDERR_FILENO) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    if (moved < 0) return {nullptr, error};
    fd = moved;
  }
  return {std::make_shared<FdOutput>(fd, true), 0};
}

}  // namespace recordio
