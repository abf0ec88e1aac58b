// Replays, in-process, every input the hwcalc fuzzer was seeded with (fuzz/corpus/hwcalc/) and
// every input it ever found faulty (tests/data/fuzz_regressions/hwcalc/), through the same run and
// the same checks as the fuzz target: the run ends in one of the program's own ways (the stop text
// with status 0, or one run-time error report of the reader with status 1), with at most fifty
// listings, one per completed pass, and a printer that got nothing unless a listing was printed.
// The checks themselves are in fuzz/hwcalc_harness.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/hwcalc_harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(HW_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "hwcalc";
const fs::path kRegressions = fs::path(HW_TEST_DATA) / "fuzz_regressions" / "hwcalc";

// The files of a directory in name order; none when it does not exist (no regression yet).
std::vector<fs::path> inputs_in(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, HwcalcInputsEndInTheProgramsOwnWays) {
  std::size_t replayed = 0;
  for (const fs::path& dir : {kCorpus, kRegressions}) {
    for (const fs::path& file : inputs_in(dir)) {
      SCOPED_TRACE(file.string());
      const std::string data = bytes_of(file);
      EXPECT_EQ(hwfuzz::check_calculator_input(reinterpret_cast<const std::uint8_t*>(data.data()),
                                               data.size()),
                "");
      ++replayed;
    }
  }
  // The seed corpus is part of the tree: finding nothing means the path is wrong.
  EXPECT_GT(replayed, 0u) << "no input found under " << kCorpus;
}

}  // namespace
