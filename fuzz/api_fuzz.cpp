// libFuzzer target: one solve of the library interface (api_harness.h tells what is checked).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "api_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = hwfuzz::check_api_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "api fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
