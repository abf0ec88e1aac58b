// libFuzzer target: a whole hwcalc run on an arbitrary typed dialogue (hwcalc_harness.h tells
// what is checked).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hwcalc_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = hwfuzz::check_calculator_input(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "hwcalc run fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
