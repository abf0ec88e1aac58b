// The built hwcalc on failing streams, failing printers and input far outside every physical
// range, run as a process. What is pinned: a full, closed or read-only standard output, or a full
// printer, ends the run with the write error report (6422, 6421) naming that unit, and the
// printer's file never takes the place of a closed standard stream; a closed pipe on standard
// output costs only the console output (the listings still reach the printer whole, status 0, no
// signal); standard input that cannot be read ends the run with 6500 at the first read; a printer
// that cannot be opened ends the run before any output with the open error report of its cause
// (6415, 6416, 6417) and leaves the file alone; and every solve from an impossible set gives up
// visibly (one report on the console, the listing's free energy, entropy, pressure and every
// derivative NaN).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "faults_common.h"

namespace {

using faults::Ending;
using faults::Start;

const std::string kData = std::string(HW_TEST_DATA) + "/hwcalc/";

struct Outcome {
  Ending ending;
  std::string out;
  std::string err;
  std::string printer;
};

// Runs hwcalc with standard input from in (a descriptor, or -1 for none), standard output to out
// (-1: into a file that the outcome returns; -2: none), standard error into a file and the
// printer at printer_path (a fresh file when empty).
Outcome run_calc(int in, int out, std::string printer_path = {}, bool unprivileged = false) {
  const std::string out_path = faults::temp_path("calc_out");
  const std::string err_path = faults::temp_path("calc_err");
  const bool own_printer = printer_path.empty();
  if (own_printer) printer_path = faults::temp_path("calc_printer");
  const int out_fd = out >= 0 ? out : (out == -1 ? faults::open_fd(out_path, true) : -1);
  const int err_fd = faults::open_fd(err_path, true);
  Outcome o;
  o.ending = faults::run(Start{HWCALC_EXE,
                               in,
                               out_fd,
                               err_fd,
                               {std::string("HWCALC_PRINTER=") + printer_path},
                               unprivileged});
  if (out == -1) close(out_fd);
  close(err_fd);
  o.out = faults::read_file(out_path);
  o.err = faults::read_file(err_path);
  if (own_printer) o.printer = faults::read_file(printer_path);
  return o;
}

// Runs hwcalc on input typed as bytes.
Outcome run_calc_on(std::string_view input, int out = -1, std::string printer_path = {},
                    bool unprivileged = false) {
  const std::string in_path = faults::temp_path("calc_in");
  faults::write_file(in_path, input);
  const int in = faults::open_fd(in_path);
  Outcome o = run_calc(in, out, std::move(printer_path), unprivileged);
  close(in);
  return o;
}

constexpr const char* kNoSpace =
    "the device refused the output, no space left (No space left on device)";

// Standard output that refuses the bytes: a full device (6422), no descriptor at all, and a
// descriptor open for reading only (both 6421, access denied). The console is written out before
// the first read, so nothing is read or solved, and the printer stays empty: in particular the
// printer's file, opened while descriptor 1 is free, must not take that number and so receive
// the console's output.
struct RefusingOutput {
  const char* name;
  const char* number;
  const char* message;
};
const RefusingOutput kRefusing[] = {
    {"full", "6422", kNoSpace},
    {"closed", "6421", "the device refused the output, access denied (Bad file descriptor)"},
    {"read_only", "6421", "the device refused the output, access denied (Bad file descriptor)"},
};

TEST(HwcalcFaults, RefusedStandardOutputEndsWithWriteError) {
  for (const RefusingOutput& c : kRefusing) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    int out = -2;  // no descriptor 1 at all
    if (name == "full") out = faults::open_fd("/dev/full", true);
    if (name == "read_only") out = faults::open_fd(faults::temp_path("calc_out"));
    const Outcome o = run_calc_on(faults::read_file(kData + "echoes.in"), out);
    if (out >= 0) close(out);
    ASSERT_TRUE(o.ending.exited) << o.ending;
    EXPECT_EQ(o.ending.status, 1);
    EXPECT_EQ(o.err, faults::report(c.number, "WRITE(CON)", c.message));
    EXPECT_EQ(o.printer, "");
  }
}

// No standard error: a run that ends with a report (end of input at the selection) still ends
// with status 1, and the report, having nowhere to go, does not land in the printer's file.
TEST(HwcalcFaults, ClosedStandardErrorKeepsReportsOutOfThePrinter) {
  const std::string in_path = faults::temp_path("calc_in");
  const std::string out_path = faults::temp_path("calc_out");
  const std::string printer_path = faults::temp_path("calc_printer");
  faults::write_file(in_path, "");
  const int in = faults::open_fd(in_path);
  const int out = faults::open_fd(out_path, true);
  const Ending ending =
      faults::run(Start{HWCALC_EXE, in, out, -1, {"HWCALC_PRINTER=" + printer_path}, false});
  close(in);
  close(out);
  ASSERT_TRUE(ending.exited) << ending;
  EXPECT_EQ(ending.status, 1);
  EXPECT_EQ(faults::read_file(out_path), faults::read_file(kData + "eof_at_selection.out"));
  EXPECT_EQ(faults::read_file(printer_path), "");
}

// Nobody reads the console: the two passes of the committed run still put their listings on the
// printer byte for byte as in that run, and the program stops with status 0, silently.
TEST(HwcalcFaults, ClosedPipeOnTheConsoleKeepsEveryListing) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  close(pipe_fds[0]);
  const Outcome o = run_calc_on(faults::read_file(kData + "echoes.in"), pipe_fds[1]);
  close(pipe_fds[1]);
  ASSERT_TRUE(o.ending.exited) << o.ending;
  EXPECT_EQ(o.ending.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.printer, faults::read_file(kData + "echoes.printer"));
}

// Standard input that cannot be read: the menu and the selection prompt are shown as in the
// committed run that met end of input at the first read (the same bytes: the same statement
// fails), then 6500 with the system's reason; nothing reaches the printer.
struct UnreadableInput {
  const char* name;
  const char* reason;
};
const UnreadableInput kUnreadable[] = {
    {"directory", "Is a directory"},
    {"write_only", "Bad file descriptor"},
    {"closed", "Bad file descriptor"},
};

TEST(HwcalcFaults, UnreadableStandardInputEndsWithReadError6500) {
  for (const UnreadableInput& c : kUnreadable) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    int in = -1;
    if (name == "directory") in = open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY);
    if (name == "write_only") in = faults::open_fd(faults::temp_path("calc_in"), true);
    if (name != "closed") {
      ASSERT_GE(in, 0);
    }
    const Outcome o = run_calc(in, -1);
    if (in >= 0) close(in);
    ASSERT_TRUE(o.ending.exited) << o.ending;
    EXPECT_EQ(o.ending.status, 1);
    EXPECT_EQ(o.err,
              faults::report("6500", "READ(CON)",
                             (std::string("standard input cannot be read: ") + c.reason).c_str()));
    EXPECT_EQ(o.out, faults::read_file(kData + "eof_at_selection.out"));
    EXPECT_EQ(o.printer, "");
  }
}

// A printer setting that cannot be opened for appending ends the run before the menu: a
// directory (6417, for a reason other than not found or access denied), a file in a directory
// that does not exist (6415) and a read-only file, for a user the file's mode binds (6416). The
// report names the printer as the program opens it, LPT1, and the message the path and the
// setting; a read-only file keeps its bytes.
struct UnopenablePrinter {
  const char* name;
  const char* number;
  const char* reason;
};
const UnopenablePrinter kUnopenable[] = {
    {"directory", "6417", "Is a directory"},
    {"missing_directory", "6415", "No such file or directory"},
    {"read_only_file", "6416", "Permission denied"},
};

TEST(HwcalcFaults, UnopenablePrinterEndsBeforeAnyOutput) {
  for (const UnopenablePrinter& c : kUnopenable) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    std::string path;
    constexpr std::string_view kKept = "an earlier listing\r\n";
    if (name == "directory") {
      path = ::testing::TempDir();
      if (path.size() > 1 && path.back() == '/') path.pop_back();
    } else if (name == "missing_directory") {
      // A fresh name that is then removed: a directory that does not exist.
      const std::string missing = faults::temp_path("calc_missing");
      ASSERT_EQ(unlink(missing.c_str()), 0);
      path = missing + "/listing.prn";
    } else {
      path = faults::temp_path("calc_read_only");
      faults::write_file(path, kKept);
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
    const Outcome o =
        run_calc_on("4\n25332525.6864 250\n0 240 0.00105\n0\n", -1, path, name == "read_only_file");
    ASSERT_TRUE(o.ending.exited) << o.ending;
    EXPECT_EQ(o.ending.status, 1);
    const std::string message =
        "cannot open the printer " + path + " for appending: " + c.reason +
        " (the printer is the file or device named by the setting HWCALC_PRINTER, or hwcalc.prn "
        "in the working directory when it is not set)";
    EXPECT_EQ(o.err, faults::report(c.number, "OPEN(LPT1)", message.c_str()));
    EXPECT_EQ(o.out, "");
    if (name == "read_only_file") {
      EXPECT_EQ(faults::read_file(path), kKept);
    }
  }
}

// A printer that refuses the bytes (a full device): the first listing is written out at the next
// read, where the refusal ends the run with 6422 naming the printer. The console has what the
// committed two-pass run shows up to the second selection prompt, and the line end of its
// closing.
TEST(HwcalcFaults, FullPrinterEndsWithWriteError6422AtTheNextRead) {
  const Outcome o = run_calc_on(faults::read_file(kData + "echoes.in"), -1, "/dev/full");
  ASSERT_TRUE(o.ending.exited) << o.ending;
  EXPECT_EQ(o.ending.status, 1);
  EXPECT_EQ(o.err, faults::report("6422", "WRITE(LPT1)", kNoSpace));
  const std::string full_run = faults::read_file(kData + "echoes.out");
  constexpr std::string_view kPrompt = "ENTER THE NUMBER PLEASE = ";
  const std::size_t second = full_run.find(kPrompt, full_run.find(kPrompt) + kPrompt.size());
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(o.out, full_run.substr(0, second + kPrompt.size()) + "\r\n");
}

// The labels of the 17 derivative lines of a listing, each after nine blanks.
constexpr std::array<std::string_view, 17> kDerivativeLabels = {
    "DVDHCP           = ",
    "DVDPCH           = ",
    "DPDTCV           = ",
    "DPDVCT           = ",
    "DPDVCS           = ",
    "DSDTCV           = ",
    "DSDPCT           = ",
    "DSDPCV           = ",
    "DSDVCP           = ",
    "DHDTCP           = ",
    "DHDVCT           = ",
    "DHDPCV           = ",
    "DTDPCH           = ",
    "ACOUSTIC VELOCITY= ",
    "CP               = ",
    "CV               = ",
    "Isentropic expansion coefficient = "};

// The field of the listing line that starts with prefix, without its leading blanks; "missing"
// when there is no such line.
std::string listing_field(const std::vector<std::string>& lines, std::string_view prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return faults::trimmed(line.substr(prefix.size()));
  }
  return "missing";
}

class HwcalcExtremeSet : public ::testing::TestWithParam<faults::ExtremeSet> {};

// One impossible set in one pass (L = 0), then selection 0: one report on the console, and a
// listing whose T and V show what the solve started from (the estimates, the given temperature
// of pair 4, the given volume of pairs 5 and 6; pair 7 leaves the volume estimate) while the
// free energy Z, the entropy S, the pressure P and all 17 derived quantities are NaN.
TEST_P(HwcalcExtremeSet, GivesUpVisibly) {
  const faults::ExtremeSet& s = GetParam();
  const std::string input =
      std::to_string(s.K) + "\n" + s.VI1 + " " + s.VI2 + "\n0 " + s.VO1 + " " + s.VO2 + "\n0\n";
  const Outcome o = run_calc_on(input);
  ASSERT_TRUE(o.ending.exited) << o.ending;
  EXPECT_EQ(o.ending.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(faults::count_of(o.out, faults::kReportLine), 1u);
  const std::vector<std::string> console = faults::lines(o.out);
  for (const char* line : {s.tnew_line, s.vnew_line}) {
    if (line != nullptr) {
      EXPECT_NE(std::find(console.begin(), console.end(), line), console.end())
          << "report line " << line;
    }
  }

  const std::vector<std::string> listing = faults::lines(o.printer);
  const std::string ten(10, ' ');
  EXPECT_EQ(listing_field(listing, ten + "T= "), faults::shown(faults::start_temperature(s)).e);
  const char* volume = (s.K == 5 || s.K == 6) ? s.VI2 : s.VO2;
  EXPECT_EQ(listing_field(listing, ten + "V= "), faults::shown(volume).e);
  for (const char* label : {"Z= ", "S= ", "P= "}) {
    EXPECT_EQ(listing_field(listing, ten + label), "NaN") << label;
  }
  const std::string nine(9, ' ');
  for (const std::string_view label : kDerivativeLabels) {
    EXPECT_EQ(listing_field(listing, nine + std::string(label)), "NaN") << label;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, HwcalcExtremeSet, ::testing::ValuesIn(faults::kExtremeSets),
                         [](const ::testing::TestParamInfo<faults::ExtremeSet>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
