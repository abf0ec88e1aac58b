// The device names of the recordio tests. Which names are devices is the program's to say; these
// tests open a unit on each kind of device by the names below, spelt as the tests spell them.
#pragma once

#include <recordio/runtime.h>

#include <string_view>

namespace test_devices {

inline recordio::DeviceName names(std::string_view file_name) {
  using recordio::DeviceName;
  const struct {
    std::string_view name;
    DeviceName device;
  } table[] = {
      {"CON", DeviceName::standard_output}, {"user", DeviceName::standard_output},
      {"ERR", DeviceName::standard_error},  {"LINE", DeviceName::serial_line},
      {"LPT1", DeviceName::printer},        {"lpt1.txt", DeviceName::printer},
      {"PRN", DeviceName::printer},
  };
  for (const auto& entry : table) {
    if (entry.name == file_name) return entry.device;
  }
  return DeviceName::none;
}

// Memory streams for a run, with the names above as its devices.
inline recordio::Environment memory_environment(recordio::MemoryStreams& io) {
  recordio::Environment env = recordio::memory_environment(io);
  env.device_names = &names;
  return env;
}

}  // namespace test_devices
