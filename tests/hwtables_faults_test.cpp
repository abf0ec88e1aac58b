// The built hwtables on failing streams and on input far outside every physical range, run as a
// process. What is pinned: a full, closed or read-only standard output ends the run with the write
// error report (6422, 6421) and status 1, byte for byte; a closed pipe on standard output costs
// nothing but the output (status 0, no signal, nothing on standard error); standard input that
// cannot be read ends the run with the read error report 6500 after the Table 1 header and the
// prompt; and every solve from an impossible set gives up visibly (the report, L = 1001, NaN free
// energy) without disturbing the sets after it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "faults_common.h"

namespace {

using faults::Ending;
using faults::Start;

const std::string kData = std::string(HW_TEST_DATA) + "/hwtables/";

// The output of a run that ends at its first read: the Table 1 header and the prompt, the bytes
// of the committed run that met end of input at once, up to where Table 2 begins (its page
// sequence CR LF FF BS SP CR is the second one of that run).
std::string header_and_prompt() {
  const std::string full = faults::read_file(kData + "end_at_first_prompt.out");
  const std::string page = "\r\n\f\b \r";
  const std::size_t table2 = full.find(page, full.find(page) + page.size());
  EXPECT_NE(table2, std::string::npos);
  return full.substr(0, table2);
}

struct Outcome {
  Ending ending;
  std::string out;
  std::string err;
};

// Runs hwtables on input with standard output and error into files.
Outcome run_tables(std::string_view input) {
  const std::string in_path = faults::temp_path("tables_in");
  const std::string out_path = faults::temp_path("tables_out");
  const std::string err_path = faults::temp_path("tables_err");
  faults::write_file(in_path, input);
  const int in = faults::open_fd(in_path);
  const int out = faults::open_fd(out_path, true);
  const int err = faults::open_fd(err_path, true);
  Outcome o;
  o.ending = faults::run(Start{HWTABLES_EXE, in, out, err, {}, false});
  close(in);
  close(out);
  close(err);
  o.out = faults::read_file(out_path);
  o.err = faults::read_file(err_path);
  return o;
}

constexpr std::string_view kOneSet = "4 0 1.0E5 150.0 0.0 1.9\n";

// Standard output that refuses the bytes: a full device (6422), no descriptor at all, and a
// descriptor open for reading only (both 6421, access denied). The first bytes are written out
// before the first read, so nothing is solved; the report names the console.
struct RefusingOutput {
  const char* name;
  const char* number;
  const char* message;
};
const RefusingOutput kRefusing[] = {
    {"full", "6422", "the device refused the output, no space left (No space left on device)"},
    {"closed", "6421", "the device refused the output, access denied (Bad file descriptor)"},
    {"read_only", "6421", "the device refused the output, access denied (Bad file descriptor)"},
};

TEST(HwtablesFaults, RefusedStandardOutputEndsWithWriteError) {
  for (const RefusingOutput& c : kRefusing) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const std::string in_path = faults::temp_path("tables_in");
    const std::string err_path = faults::temp_path("tables_err");
    faults::write_file(in_path, kOneSet);
    const int in = faults::open_fd(in_path);
    int out = -1;
    if (name == "full") out = faults::open_fd("/dev/full", true);
    if (name == "read_only") out = faults::open_fd(faults::temp_path("tables_out"));
    const int err = faults::open_fd(err_path, true);
    const Ending ending = faults::run(Start{HWTABLES_EXE, in, out, err, {}, false});
    close(in);
    if (out >= 0) close(out);
    close(err);
    ASSERT_TRUE(ending.exited) << ending;
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(faults::read_file(err_path), faults::report(c.number, "WRITE(CON)", c.message));
  }
}

// Nobody reads the pipe from the start: the program is not killed by SIGPIPE, solves every set
// and stops as usual, and reports nothing, since nobody would read it.
TEST(HwtablesFaults, PipeClosedBeforeTheStartCostsOnlyTheOutput) {
  const std::string in_path = faults::temp_path("tables_in");
  const std::string err_path = faults::temp_path("tables_err");
  faults::write_file(in_path, kOneSet);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  close(pipe_fds[0]);
  const int in = faults::open_fd(in_path);
  const int err = faults::open_fd(err_path, true);
  const Ending ending = faults::run(Start{HWTABLES_EXE, in, pipe_fds[1], err, {}, false});
  close(in);
  close(pipe_fds[1]);
  close(err);
  ASSERT_TRUE(ending.exited) << ending;
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(faults::read_file(err_path), "");
}

// A pager that quits after the first screen: the reader takes 100 bytes and closes the pipe
// while the program still has far more than a pipe holds to write (300 sets). The bytes read are
// the start of the Table 1 header; the program goes on to its stop as usual.
TEST(HwtablesFaults, PipeClosedMidwayCostsOnlyTheRestOfTheOutput) {
  std::string input;
  for (int i = 0; i < 300; ++i) input += kOneSet;
  const std::string in_path = faults::temp_path("tables_in");
  const std::string err_path = faults::temp_path("tables_err");
  faults::write_file(in_path, input);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  const int in = faults::open_fd(in_path);
  const int err = faults::open_fd(err_path, true);
  const pid_t pid = faults::spawn(Start{HWTABLES_EXE, in, pipe_fds[1], err, {}, false});
  close(pipe_fds[1]);
  std::string first(100, '\0');
  std::size_t got = 0;
  while (got < first.size()) {
    const ssize_t n = read(pipe_fds[0], first.data() + got, first.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(pipe_fds[0]);
  const Ending ending = faults::wait_for(pid);
  close(in);
  close(err);
  EXPECT_EQ(first, header_and_prompt().substr(0, 100));
  ASSERT_TRUE(ending.exited) << ending;
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(faults::read_file(err_path), "");
}

// Standard input that exists but cannot be read: a directory, a descriptor open for writing only,
// no descriptor at all. The first read ends the run with 6500 and the system's reason; standard
// output has the Table 1 header and the prompt, and the line end of closing the console.
struct UnreadableInput {
  const char* name;
  const char* reason;
};
const UnreadableInput kUnreadable[] = {
    {"directory", "Is a directory"},
    {"write_only", "Bad file descriptor"},
    {"closed", "Bad file descriptor"},
};

TEST(HwtablesFaults, UnreadableStandardInputEndsWithReadError6500) {
  for (const UnreadableInput& c : kUnreadable) {
    SCOPED_TRACE(c.name);
    const std::string out_path = faults::temp_path("tables_out");
    const std::string err_path = faults::temp_path("tables_err");
    const std::string name = c.name;
    int in = -1;
    if (name == "directory") in = open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY);
    if (name == "write_only") in = faults::open_fd(faults::temp_path("tables_in"), true);
    if (name != "closed") {
      ASSERT_GE(in, 0);
    }
    const int out = faults::open_fd(out_path, true);
    const int err = faults::open_fd(err_path, true);
    const Ending ending = faults::run(Start{HWTABLES_EXE, in, out, err, {}, false});
    if (in >= 0) close(in);
    close(out);
    close(err);
    ASSERT_TRUE(ending.exited) << ending;
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(faults::read_file(err_path),
              faults::report("6500", "READ(CON)",
                             (std::string("standard input cannot be read: ") + c.reason).c_str()));
    EXPECT_EQ(faults::read_file(out_path), header_and_prompt() + "\r\n");
  }
}

// The printed rows of one table: the lines of 129 characters after its title.
std::vector<std::string> rows_of(const std::string& out, std::string_view title,
                                 std::string_view next_title) {
  std::vector<std::string> rows;
  const std::size_t from = out.find(title);
  const std::size_t to = out.find(next_title, from);
  if (from == std::string::npos || to == std::string::npos) return rows;
  for (const std::string& line : faults::lines(std::string_view(out).substr(from, to - from))) {
    if (line.size() == 129) rows.push_back(line);
  }
  return rows;
}

std::string set_line(const faults::ExtremeSet& s) {
  return std::to_string(s.K) + " 0 " + s.VI1 + " " + s.VI2 + " " + s.VO1 + " " + s.VO2 + "\n";
}

class HwtablesExtremeSet : public ::testing::TestWithParam<faults::ExtremeSet> {};

// One impossible set: one report (with its start point where that is known), then the Table 1
// row with the temperature the solve started from, L = 1001 and the free energy A as NaN; the
// volume column shows the estimate (pairs 1 to 4) or the given volume (pairs 5 to 7), the
// pressure column the given pressure, or -Z2 = NaN for the pairs without one. Table 2 shows
// Z, Z1, Z11, Z12 and Z2 as NaN, and the closing block its three coefficients: nothing of the
// set can be read as a solved state.
TEST_P(HwtablesExtremeSet, GivesUpVisibly) {
  const faults::ExtremeSet& s = GetParam();
  const Outcome o = run_tables(set_line(s));
  ASSERT_TRUE(o.ending.exited) << o.ending;
  EXPECT_EQ(o.ending.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(faults::count_of(o.out, faults::kReportLine), 1u);
  const std::vector<std::string> out_lines = faults::lines(o.out);
  for (const char* line : {s.tnew_line, s.vnew_line}) {
    if (line != nullptr) {
      EXPECT_NE(std::find(out_lines.begin(), out_lines.end(), line), out_lines.end())
          << "report line " << line;
    }
  }

  const std::vector<std::string> table1 = rows_of(o.out, "TABLE  1 :", "TABLE  2 :");
  ASSERT_EQ(table1.size(), 1u);
  const std::string& row = table1[0];
  EXPECT_EQ(faults::trimmed(row.substr(0, 15)), faults::shown(faults::start_temperature(s)).d);
  const char* pressure = s.K == 3 ? s.VI2 : s.VI1;
  EXPECT_EQ(faults::trimmed(row.substr(17, 15)),
            s.K >= 6 ? std::string("NaN") : std::string(faults::shown(pressure).d));
  EXPECT_EQ(faults::trimmed(row.substr(34, 15)), faults::shown(s.K >= 5 ? s.VI2 : s.VO2).d);
  EXPECT_EQ(faults::trimmed(row.substr(102, 15)), "NaN");
  EXPECT_EQ(row.substr(117), "  1001     1");

  const std::vector<std::string> table2 = rows_of(o.out, "TABLE  2 :", "TABLE  3 :");
  ASSERT_EQ(table2.size(), 1u);
  for (std::size_t column = 2; column < 7; ++column) {
    SCOPED_TRACE("Table 2 column " + std::to_string(column + 1));
    EXPECT_EQ(faults::trimmed(table2[0].substr(18 * column, 15)), "NaN");
  }
  // The closing block: the isentropic expansion coefficient, the Joule-Thomson coefficient and
  // the acoustic velocity of a state that does not exist are NaN too (not a sound speed of 0).
  const std::size_t closing = o.out.find("ACOUSTIC VELOCITY");
  ASSERT_NE(closing, std::string::npos);
  const std::vector<std::string> after = faults::lines(std::string_view(o.out).substr(closing));
  ASSERT_GE(after.size(), 3u);
  const std::string& coefficients = after[2];
  ASSERT_EQ(coefficients.size(), 81u);
  for (const std::size_t at : {4u, 36u, 66u}) {
    EXPECT_EQ(faults::trimmed(coefficients.substr(at, 15)), "NaN") << "column at " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, HwtablesExtremeSet, ::testing::ValuesIn(faults::kExtremeSets),
                         [](const ::testing::TestParamInfo<faults::ExtremeSet>& info) {
                           return std::string(info.param.name);
                         });

// All impossible sets in one run, then the vapour reference state (300 deg C, 0.05 m3/kg) given
// as pressure and temperature with the estimates 290 and 0.045: one report per impossible set,
// and the reference set still converges with L = 5 to 0.05 m3/kg, so a give-up leaves nothing
// behind that disturbs the next solve.
TEST(HwtablesFaults, ImpossibleSetsLeaveTheNextSolveAlone) {
  std::string input;
  for (const faults::ExtremeSet& s : faults::kExtremeSets) input += set_line(s);
  input += "4 0 4196985.38917 300 290 0.045\n";
  const Outcome o = run_tables(input);
  ASSERT_TRUE(o.ending.exited) << o.ending;
  EXPECT_EQ(o.ending.status, 0);
  EXPECT_EQ(o.err, "");
  const std::size_t sets = std::size(faults::kExtremeSets);
  EXPECT_EQ(faults::count_of(o.out, faults::kReportLine), sets);
  const std::vector<std::string> table1 = rows_of(o.out, "TABLE  1 :", "TABLE  2 :");
  ASSERT_EQ(table1.size(), sets + 1);
  const std::string& last = table1.back();
  EXPECT_EQ(faults::trimmed(last.substr(0, 15)), ".30000000D+03");
  EXPECT_EQ(faults::trimmed(last.substr(34, 15)), ".50000000D-01");
  EXPECT_EQ(last.substr(119, 4), "   5");
  EXPECT_EQ(std::stoul(last.substr(123)), sets + 1);
}

}  // namespace
