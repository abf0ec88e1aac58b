// libFuzzer target: the list-directed reader on arbitrary bytes (reader_harness.h tells the input
// layout and what is checked).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reader_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = hwfuzz::check_reader_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "reader run fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
