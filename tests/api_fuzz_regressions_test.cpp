// Replays, in-process, every input the interface's fuzzer was seeded with (fuzz/corpus/api/) and
// every input it ever found faulty (tests/data/fuzz_regressions/api/), and a fixed stream of
// random inputs, through the same checks as the fuzz target (fuzz/api_harness.h): a status from
// the set, an ok state with the given values in range, a two_phase quality in 0 to 1, a failure
// with its message and no numbers, the C interface agreeing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/api_harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(HW_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "api";
const fs::path kRegressions = fs::path(HW_TEST_DATA) / "fuzz_regressions" / "api";

std::vector<fs::path> inputs_in(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  return files;
}

TEST(ApiFuzzRegressions, SeedsAndFoundInputsPassTheChecks) {
  std::vector<fs::path> files = inputs_in(kCorpus);
  const std::vector<fs::path> found = inputs_in(kRegressions);
  files.insert(files.end(), found.begin(), found.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(hwfuzz::check_api_input(bytes.data(), bytes.size()), "") << f;
  }
}

// Random inputs of both kinds (raw doubles, values spread over each quantity's range).
TEST(ApiFuzzRegressions, RandomInputsPassTheChecks) {
  std::mt19937_64 rng(15);
  std::uniform_int_distribution<int> byte(0, 255);
  int faults = 0;
  for (int i = 0; i < 3000; ++i) {
    std::uint8_t b[35];
    for (std::uint8_t& x : b) x = static_cast<std::uint8_t>(byte(rng));
    if (i % 4 != 0) b[2] &= static_cast<std::uint8_t>(~4u);  // mostly values in their ranges
    const std::string fault = hwfuzz::check_api_input(b, sizeof b);
    if (!fault.empty() && ++faults <= 20) ADD_FAILURE() << fault;
  }
  EXPECT_EQ(faults, 0);
}

}  // namespace
