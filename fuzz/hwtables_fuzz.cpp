// libFuzzer target: a whole hwtables run on arbitrary standard input (hwtables_harness.h tells
// what is checked).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hwtables_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = hwfuzz::check_tables_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "hwtables run fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
