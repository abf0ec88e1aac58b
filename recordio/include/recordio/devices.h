// Devices: where the bytes of a unit go and where the console's input comes from.
//
// An output device queues the bytes a unit writes and hands them to the system in large pieces;
// everything queued is written out at every flush (the runtime flushes before every read and at
// every program end, so a prompt is on the screen before the program waits for input). The device
// remembers the first refusal it met, so that a refusal found while writing out a buffer is
// reported as the write error of the statement or flush that hit it:
//
//   system error            what the device does                       reported as
//   EACCES, EPERM, EBADF    refuses: access denied, drops what follows  6421
//   ENOSPC, EDQUOT          refuses: no space left, drops what follows  6422
//   EPIPE                   the reader has gone: drops what follows     nothing
//   EINTR                   writes again                                nothing
//   anything else, or a     drops the rest of the queued bytes          nothing
//   write taking 0 bytes
//
// An input device hands over the bytes of standard input as the system delivers them; the reader
// cuts them into lines (recordio/reader.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace recordio {

// A device's refusal of the bytes of a record, as the write error report tells it.
enum class Refusal { none, access_denied, no_space };

class OutputDevice {
 public:
  OutputDevice() = default;
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;
  virtual ~OutputDevice() = default;

  // Queues bytes; a full buffer is written out on the way.
  void put(std::string_view bytes);
  // Writes out everything queued.
  void flush();

  // The first refusal met so far (sticky), and the system's text for it.
  Refusal refusal() const noexcept { return refusal_; }
  const std::string& reason() const noexcept { return reason_; }
  // True once output is dropped for good: after a refusal or when the reader of a pipe has gone.
  bool dropping() const noexcept { return dropping_; }

 protected:
  // What one system write did: the number of bytes taken, or the system error number.
  struct Outcome {
    std::size_t accepted;
    int error;
  };
  // Hands bytes to the system once; may take fewer than given.
  virtual Outcome write_some(std::string_view bytes) = 0;

 private:
  void write_out();

  std::string queued_;
  Refusal refusal_ = Refusal::none;
  std::string reason_;
  bool dropping_ = false;
};

class InputDevice {
 public:
  InputDevice() = default;
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;
  virtual ~InputDevice() = default;

  // What one system read did: bytes delivered (0 with error 0 at end of file), or the system
  // error number.
  struct Outcome {
    std::size_t count;
    int error;
  };
  virtual Outcome read_some(char* buffer, std::size_t size) = 0;
};

// A POSIX file descriptor. An owned descriptor is closed with the device; the standard streams
// are never owned.
class FdOutput final : public OutputDevice {
 public:
  FdOutput(int fd, bool owned) noexcept : fd_(fd), owned_(owned) {}
  ~FdOutput() override;

 protected:
  Outcome write_some(std::string_view bytes) override;

 private:
  int fd_;
  bool owned_;
};

class FdInput final : public InputDevice {
 public:
  explicit FdInput(int fd) noexcept : fd_(fd) {}
  Outcome read_some(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Memory devices for tests and in-process runs. The output appends to a string the caller keeps
// alive; given a system error number it refuses every write with it, as a full disk would.
class MemoryOutput final : public OutputDevice {
 public:
  explicit MemoryOutput(std::string& sink, int refuse_with = 0) noexcept
      : sink_(&sink), refuse_with_(refuse_with) {}

 protected:
  Outcome write_some(std::string_view bytes) override;

 private:
  std::string* sink_;
  int refuse_with_;
};

class MemoryInput final : public InputDevice {
 public:
  explicit MemoryInput(std::string text) : text_(std::move(text)) {}
  Outcome read_some(char* buffer, std::size_t size) override;

 private:
  std::string text_;
  std::size_t position_ = 0;
};

}  // namespace recordio
