// End-to-end runs of the built hwtables: standard input from a fixture file, standard output,
// standard error and the exit status compared byte for byte with the expected files under
// tests/data/hwtables/. Every expected file was produced by the independent emulation
// tests/model/hwtables_model.py (the team's Python model of the solver, the relations and the
// record writer), found equal to the program's output, and its layout checked by hand: page
// headers, column positions, carriage-control bytes (CR LF before each record, CR LF CR LF before
// "0", CR LF FF BS SP CR before "1") and the numbers against the reference states.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string temp_path(const char* stem) {
  std::string path = ::testing::TempDir() + stem + "XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

struct Outcome {
  std::string out;
  std::string err;
  int status;
};

// Runs the program with standard input from input_path and both output streams into files.
Outcome run_hwtables(const std::string& input_path) {
  const std::string out_path = temp_path("hwtables_out");
  const std::string err_path = temp_path("hwtables_err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
  char exe[] = HWTABLES_EXE;
  char* argv[] = {exe, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome{{}, {}, -1};
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << exe;
    return outcome;
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

// Control bytes made visible, for the failure message.
std::string visible(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\b':
        text += "\\b";
        break;
      default:
        text += c;
    }
  }
  return text;
}

// Equal bytes, or where they first differ with some context on both sides.
::testing::AssertionResult same_bytes(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  const std::size_t from = at < 60 ? 0 : at - 60;
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << " (expected " << want.size() << " bytes, got "
         << got.size() << ")\n  expected: ..." << visible(want.substr(from, 120))
         << "\n  got:      ..." << visible(got.substr(from, 120));
}

struct E2eCase {
  const char* name;   // fixture stem under tests/data/hwtables/
  const char* input;  // input path relative to tests/data, when not <name>.in
  int status;
};

const E2eCase kCases[] = {
    // The two reference states of the solver through all seven pairs, vapour (300 C, 0.05 m3/kg)
    // and
    // liquid (250 C, 0.0011 m3/kg): L = 5, 5, 5, 5, 4, 4, 4 and 6, 6, 6, 6, 4, 4, 4 in Table 1
    // against
    // the phase selectors 200 and 100 as read in Table 6; P, U, S and H of each pair as given, the
    // solved T and V to the printed eight digits; the (U, V) row's P = -Z2.
    {"reference_states", nullptr, 0},
    // End of input at the first prompt: the Table 1 header, one prompt, then the page and column
    // headers
    // of Tables 2 to 6 and the closing heading without rows, the stop text.
    {"end_at_first_prompt", nullptr, 0},
    // End of input after three values of the second set: that set is neither solved nor counted.
    {"end_inside_set", nullptr, 0},
    // A set over four lines (one of them empty) is one set with one prompt; the next set follows.
    {"set_over_lines", nullptr, 0},
    // K = 0, 8 and -3 are solved as the pair (U, V) (L = 4, P = -Z2 in Table 1) and printed as read
    // in
    // Table 6.
    {"k_outside_pairs", nullptr, 0},
    // 900 MPa at 300 C lies beyond the equation's liquid pressure maximum: after 1000 evaluations
    // the
    // no-convergence report (with the count 1001) stands between the prompt and the set's row, the
    // row
    // shows the preset T = 300, the volume estimate and L = 1001, and the next set is solved as
    // usual.
    {"gives_up", nullptr, 0},
    // K = 100 and -10 overflow I2 and L = 1000 and -100 overflow I3 in Table 6 (asterisks), while
    // 99 and
    // -99 just fit; the sets are solved as (U, V) and printed in the other tables as usual.
    {"wide_k_and_l", nullptr, 0},
    // 25 sets, more than a fixed table of twenty would hold: every table has 25 rows numbered 1 to
    // 25 in
    // order; each set takes its starting volume from the estimate step (VO2 = 0, L = 200).
    {"twenty_five_sets", nullptr, 0},
    // "abc" for VI2 of the third set: the reader's report F6103 on standard error, exit status 1,
    // the
    // first two sets in Table 1, no Table 2 to 6; standard output ends with the line end of the
    // closing.
    {"malformed_value", nullptr, 1},
    // A line ending in the end-of-file mark 0x1A ends the input: its values are not used and the
    // line
    // after it is never read.
    {"end_of_file_mark", nullptr, 0},
    // The read's destinations keep their values from one set to the next: null values and a slash
    // leave
    // the previous set's values, which after a solve are L = the evaluation count and VO1, VO2 =
    // the
    // solved state; Table 6 shows them as read; 2*1.5 fills VI2 and VO1.
    {"kept_values", nullptr, 0},
    // Given energy and volume that a liquid-vapour mixture has (0.0018 m3/kg: the only roots are
    // unstable or of negative cv) get the NO VALID STATE FOUND report with CAUSE: GIVEN VALUES IN
    // THE TWO-PHASE REGION and NaN fields; a vapour of 1.0E90 m3/kg prints three-digit exponents
    // without the letter D.
    {"unstable_and_tiny", nullptr, 0},
    // The shipped example input: all seven pairs, liquid, vapour and supercritical states, phase
    // selectors 0, 100 and 200, starting volumes from the estimate step; every set converges.
    {"examples_sets", "../../examples/sets.txt", 0},
};

// The case's name in test messages, instead of its bytes.
void PrintTo(const E2eCase& c, std::ostream* os) {
  *os << c.name;
}

class HwtablesRun : public ::testing::TestWithParam<E2eCase> {};

TEST_P(HwtablesRun, MatchesExpectedBytes) {
  const E2eCase& c = GetParam();
  const std::string dir = std::string(HW_TEST_DATA) + "/hwtables/";
  const std::string input =
      c.input ? std::string(HW_TEST_DATA) + "/" + c.input : dir + c.name + ".in";
  const Outcome outcome = run_hwtables(input);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_TRUE(same_bytes(read_file(dir + c.name + ".out"), outcome.out)) << "standard output";
  EXPECT_TRUE(same_bytes(read_file(dir + c.name + ".err"), outcome.err)) << "standard error";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HwtablesRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<E2eCase>& info) {
                           return std::string(info.param.name);
                         });

// The texts of the records of standard output, without their control bytes: the page sequence
// CR LF FF BS SP CR and the line end CR LF both end the previous record.
std::vector<std::string> records_of(std::string out) {
  const std::string page = "\r\n\f\b \r";
  for (std::size_t at = out.find(page); at != std::string::npos; at = out.find(page, at)) {
    out.replace(at, page.size(), "\r\n");
  }
  std::vector<std::string> records;
  std::size_t from = 0;
  for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", from)) {
    records.push_back(out.substr(from, at - from));
    from = at + 2;
  }
  records.push_back(out.substr(from));
  return records;
}

// The set table has no fixed size, and a set number too wide for its field is filled with asterisks
// like any other field: with 1000 sets the I3 set numbers of Tables 2 to 6 show "***" for set 1000,
// while the I6 of Table 1 still shows the number. Every page has all 1000 rows.
TEST(HwtablesManySets, SetNumbersBeyondTheirFieldsPrintAsAsterisks) {
  const std::string input_path = temp_path("hwtables_in");
  {
    std::ofstream in(input_path, std::ios::binary);
    for (int i = 0; i < 1000; ++i) in << "4 200 1.0E5 " << 110 + i % 200 << ".0 0.0 0.0\n";
  }
  const Outcome outcome = run_hwtables(input_path);
  std::remove(input_path.c_str());
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");

  const std::vector<std::string> records = records_of(outcome.out);
  std::vector<std::size_t> page_starts;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].find("PAGE :  ") == 123) page_starts.push_back(i);
  }
  ASSERT_EQ(page_starts.size(), 6u);
  page_starts.push_back(records.size());

  // The rows come after the eight records of the page and column headers; each row after the empty
  // line of its double spacing, on page 1 with the prompts in between, on page 6 up to the closing
  // block.
  for (std::size_t page = 0; page < 6; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    std::vector<std::string> rows;
    for (std::size_t i = page_starts[page] + 7; i < page_starts[page + 1]; ++i) {
      const std::string& r = records[i];
      if (r.empty() || r.rfind("Please Enter", 0) == 0) continue;
      if (r.find("ISENTROPIC") != std::string::npos) break;
      rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 1000u);
    // The set number: I6 at the end of a Table 1 row, I3 at the end of the rows of Tables 2 to 5,
    // I3 after nine blanks in Table 6.
    const std::size_t width = page == 0 ? 6 : 3;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      const std::string want = number.size() > width
                                   ? std::string(width, '*')
                                   : std::string(width - number.size(), ' ') + number;
      const std::string& row = rows[i];
      const std::string got = page == 5 ? row.substr(9, 3) : row.substr(row.size() - width);
      if (got != want) {
        ADD_FAILURE() << "row " << i + 1 << ": " << row;
        break;
      }
    }
  }

  // The closing block: its heading, an empty line, one single-spaced row per set, the stop text.
  std::size_t heading = records.size();
  for (std::size_t i = page_starts[5]; i < records.size(); ++i) {
    if (records[i].find("ISENTROPIC") != std::string::npos) heading = i;
  }
  ASSERT_LT(heading + 1002, records.size());
  EXPECT_EQ(records[heading + 1], "");
  for (std::size_t i = heading + 2; i < heading + 1002; ++i) {
    ASSERT_EQ(records[i].size(), 81u) << "record " << i << ": " << records[i];
  }
  EXPECT_EQ(records[heading + 1002], "Stop - Program terminated.");
}

}  // namespace
