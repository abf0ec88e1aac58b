// The devices recordio opens itself: files and device paths opened for appending, and the
// process's C streams outside a run; and the refusal a system error number means. Private to
// recordio.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "recordio/devices.h"

namespace recordio {

// The refusal a system error number means for an output device; none for the errors that are
// not reported (a closed pipe among them). refusal_for(ENOSPC) -> Refusal::no_space.
Refusal refusal_for(int error) noexcept;

// A C stream (stdout of a process that is not inside a program run): the bytes go through the
// stream's own buffer, so they keep their order with other output the process writes there.
class StdioOutput final : public OutputDevice {
 public:
  explicit StdioOutput(std::FILE* stream) noexcept : stream_(stream) {}

 protected:
  Outcome write_some(std::string_view bytes) override;

 private:
  std::FILE* stream_;
};

// Opens a path for appending, created if missing (mode 0666 less the umask), so that nothing
// written there earlier is ever overwritten. A serial line is opened without creating it.
// On failure device is null and error holds the system error number.
struct OpenOutcome {
  std::shared_ptr<OutputDevice> device;
  int error;
};
OpenOutcome open_for_appending(const std::string& path, bool create);

}  // namespace recordio
