// Replays, in-process, every input the reader and hwtables fuzzers were seeded with (fuzz/corpus/)
// and every input they ever found faulty (tests/data/fuzz_regressions/), through the same run and
// the same checks as the fuzz targets: the run ends in one of the program's own ways (the stop
// text with status 0, or one run-time error report of the reader with status 1), every set read
// gets its row in the closing block, and the reader never stores a value a double cannot hold.
// The checks themselves are in fuzz/*_harness.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/hwtables_harness.h"
#include "../fuzz/reader_harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(HW_TEST_DATA) / ".." / ".." / "fuzz" / "corpus";
const fs::path kRegressions = fs::path(HW_TEST_DATA) / "fuzz_regressions";

// The files of a directory in name order; none when it does not exist (a target without a
// regression yet).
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

template <class Check>
void replay(const std::string& target, Check check) {
  std::size_t replayed = 0;
  for (const fs::path& dir : {kCorpus / target, kRegressions / target}) {
    for (const fs::path& file : inputs_in(dir)) {
      SCOPED_TRACE(file.string());
      const std::string data = bytes_of(file);
      EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), "");
      ++replayed;
    }
  }
  // The seed corpus is part of the tree: finding nothing means the path is wrong.
  EXPECT_GT(replayed, 0u) << "no input found under " << kCorpus / target;
}

TEST(FuzzRegressions, ReaderInputsEndInTheProgramsOwnWays) {
  replay("reader", hwfuzz::check_reader_input);
}

TEST(FuzzRegressions, HwtablesInputsEndInTheProgramsOwnWays) {
  replay("hwtables", hwfuzz::check_tables_input);
}

}  // namespace
