// End-to-end runs of the built calculator: standard input from a fixture, the printer setting
// pointing into a fresh directory, and standard output, standard error, the exit status and the
// printer file compared byte for byte with the expected files under tests/data/hwcalc/.
//
// The expected files were produced by the independent emulation tests/model/hwcalc_model.py (the
// team's Python model of the solver, the relations and the record writer; it shares no code with
// the program) and checked by hand against the documented layouts: the menu and prompts with their
// carriage control, the seven empty records between prompts, the 41 lines of a listing, the
// printer's silent first record and its final line end, the stop text and the run-time error
// report; and the printed numbers of the reference states (the solver's 300 C / 0.05 m3/kg and
// 250 C / 0.0011 m3/kg, the relations' 25 C / 0.0009 and 100 C / 1.5 m3/kg, the unstable
// 300 C / 0.0018 m3/kg) against their reference values rounded to eight digits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <hwprops/hwprops.h>
#include "estimates/estimates.h"
#include <hwprops/legacy.h>
#include <recordio/recordio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(HW_TEST_DATA) / "hwcalc";
constexpr const char* kPrinterSetting = "HWCALC_PRINTER";
// A printer setting whose directory does not exist: the printer cannot be opened.
constexpr const char* kUnopenablePrinter = "/nonexistent-hwcalc-dir/listing.prn";
// What an earlier run left in the printer file; a new run must keep it and append after it.
const std::string kEarlierListing = "\r\n         ZEPPT1\r\n         ------\r\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Byte comparison that names the first difference instead of printing two long listings.
::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto around = [at](const std::string& s) {
    const std::size_t from = at > 40 ? at - 40 : 0;
    std::ostringstream text;
    for (std::size_t i = from; i < s.size() && i < at + 40; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == '\r')
        text << "\\r";
      else if (c == '\n')
        text << "\\n";
      else if (c < 32 || c > 126)
        text << "\\x" << std::hex << static_cast<int>(c) << std::dec;
      else
        text << s[i];
    }
    return text.str();
  };
  return ::testing::AssertionFailure()
         << "first difference at byte " << at << " (actual " << actual.size() << " bytes, expected "
         << expected.size() << ")\n  actual:   ..." << around(actual) << "...\n  expected: ..."
         << around(expected) << "...";
}

// A fresh directory for one run, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "hwcalc_e2e_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The process environment with the printer setting removed, then set to `printer` unless empty.
std::vector<std::string> child_environment(const std::string& printer) {
  std::vector<std::string> env;
  const std::string prefix = std::string(kPrinterSetting) + "=";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  }
  if (!printer.empty()) env.push_back(prefix + printer);
  return env;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

struct Outcome {
  std::string out, err;
  int status = -1;  // exit status; -1 when the program did not exit normally
};

// Runs the built program in `workdir` with standard input from `input` and the printer setting
// `printer` (unset when empty); standard output and error go to files in workdir.
Outcome run_hwcalc(const fs::path& input, const std::string& printer, const fs::path& workdir) {
  std::vector<std::string> env = child_environment(printer);
  std::vector<char*> envp = c_strings(env);
  const fs::path out_path = workdir / "stdout";
  const fs::path err_path = workdir / "stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(workdir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    char* argv[] = {const_cast<char*>(HWCALC_EXE), nullptr};
    ::execve(HWCALC_EXE, argv, envp.data());
    ::_exit(127);
  }
  Outcome outcome;
  int wstatus = 0;
  if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
    outcome.status = WEXITSTATUS(wstatus);
  }
  outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

// How the printer setting stands before a run.
enum class Printer {
  fresh,            // a path in the scratch directory that does not exist yet
  earlier_listing,  // that path, holding what an earlier run printed
  unopenable,       // a path in a directory that does not exist
  default_name,     // the setting unset: hwcalc.prn in the working directory
};

struct E2eCase {
  const char* label;    // test name
  const char* fixture;  // tests/data/hwcalc/<fixture>.in, .out, .err, .printer
  Printer printer;
  int status;
  const char* pins;  // what the case pins down
};

const E2eCase kCases[] = {
    {"VapourPairs", "vapour_pairs", Printer::fresh, 0,
     "selections 1 to 7 at 300 C / 0.05 m3/kg with L = 200: each solver's name as heading, the "
     "pair "
     "labels and prompts, P, U, S, H of the reference state to eight digits, the first listing's "
     "silent first record, the printer's final line end, stop at selection 8 after seven passes"},
    {"LiquidPairs", "liquid_pairs", Printer::fresh, 0,
     "selections 1 to 7 at 250 C / 0.0011 m3/kg with L = 100: LIQUID PHASE, the reference P, U, S, "
     "H, "
     "the calculator's own U and H per selection, stop at selection -1"},
    {"ReferenceDerivatives", "reference_derivatives", Printer::fresh, 0,
     "P,T at the two reference states of the relations (25 C / 0.0009 and 100 C / 1.5 m3/kg), "
     "solved "
     "on the first step so the listing is evaluated there: every line of the derivative set in its "
     "place, CP, CV, DPDVCS, DTDPCH, acoustic velocity and isentropic coefficient to eight digits"},
    {"PhaseSelector", "phase_selector", Printer::fresh, 0,
     "P,T with a volume estimate 0 and L = 100, 200, 0, -5: the solve receives L as typed (100 "
     "finds "
     "the liquid root), the phase text follows the L typed, not the count the solve returns"},
    {"LiquidStartVolume", "liquid_start_volume", Printer::fresh, 0,
     "a vapour state (330 C, 1 MPa) forced to a liquid start with L = 100: the plain iteration "
     "ends on the dense root beyond the spurious pressure maximum (no liquid exists there), the "
     "root check rejects it and the solve recovers the stable vapour, 0.24526958 m3/kg, without a "
     "report"},
    {"Echoes", "echoes", Printer::fresh, 0,
     "P,S echo shows the entropy and pressure as entered while the state block shows -Z1 and -Z2 "
     "of "
     "the last evaluation (they differ in the eighth digit); the P,T echo labels"},
    {"UnstableState", "unstable_state", Printer::fresh, 0,
     "given values whose only state lies inside the two-phase region (300 C, 0.0018 m3/kg): the "
     "NO VALID STATE FOUND report with CAUSE: UNSTABLE STATE on the console, and a listing of NaN "
     "fields instead of the properties of a state that does not exist"},
    {"NoConvergence", "no_convergence", Printer::fresh, 0,
     "a solve that gives up: the report on the console after the estimate prompt, the listing "
     "still "
     "printed from the estimates and the last evaluation"},
    {"StopAtSelection0", "stop_selection_0", Printer::fresh, 0,
     "selection 0 at the first prompt: the stop text on the next line, nothing printed (printer "
     "empty)"},
    {"StopAtSelection8", "stop_selection_8", Printer::fresh, 0,
     "selection 8 at the first prompt: the same stop"},
    {"StopAtSelectionMinus1", "stop_selection_minus1", Printer::fresh, 0,
     "selection -1 at the first prompt: the same stop"},
    {"StopAtNullSelection", "stop_selection_null", Printer::fresh, 0,
     "a bare comma at the first prompt keeps the selection's start value 0: the same stop"},
    {"StopLeavesEarlierListing", "stop_selection_0", Printer::earlier_listing, 0,
     "a run that prints nothing leaves the printer file as it was, not even a line end"},
    {"FiftyPasses", "fifty_passes", Printer::fresh, 0,
     "fifty passes, then the stop without a fifty-first menu; the selection after them is never "
     "read"},
    {"EndOfInputAtSelection", "eof_at_selection", Printer::fresh, 1,
     "empty input: menu and prompt, then error 6501 on standard error, a line end for the open "
     "console line, nothing on the printer"},
    {"EndOfInputAtPair", "eof_at_pair", Printer::fresh, 1, "end of input at the pair prompt: 6501"},
    {"EndOfInputAtEstimates", "eof_at_estimates", Printer::fresh, 1,
     "end of input at the estimate prompt: 6501, no listing"},
    {"EndOfInputAfterPass", "eof_after_pass", Printer::fresh, 1,
     "end of input at the second menu: the first listing stays printed and the printer gets its "
     "final line end at the error end too"},
    {"InputOverLines", "input_over_lines", Printer::fresh, 0,
     "values over several lines and with commas, extra values dropped, one prompt per read; null "
     "values keep the previous pass's variables (L then holds the returned count)"},
    {"PrinterUnopenable", "printer_unopenable", Printer::unopenable, 1,
     "a printer setting that cannot be opened: the open report before any prompt, exit status 1"},
    {"PrinterAppended", "echoes", Printer::earlier_listing, 0,
     "the printer file is appended to: the earlier bytes stay in front of the new listings"},
    {"PrinterDefaultName", "echoes", Printer::default_name, 0,
     "without the setting the listings go to hwcalc.prn in the working directory"},
};

// Test names and failure messages show the case's label.
void PrintTo(const E2eCase& c, std::ostream* os) {
  *os << c.label;
}

class HwcalcRun : public ::testing::TestWithParam<E2eCase> {};

TEST_P(HwcalcRun, MatchesExpectedFiles) {
  const E2eCase& c = GetParam();
  SCOPED_TRACE(std::string(c.fixture) + ": " + c.pins);
  ScratchDir dir;

  fs::path printer_file = dir.path() / "printer.prn";
  std::string setting = printer_file.string();
  std::string before;
  switch (c.printer) {
    case Printer::fresh:
      break;
    case Printer::earlier_listing:
      before = kEarlierListing;
      write_file(printer_file, before);
      break;
    case Printer::unopenable:
      setting = kUnopenablePrinter;
      break;
    case Printer::default_name:
      setting.clear();
      printer_file = dir.path() / "hwcalc.prn";
      break;
  }

  const fs::path base = kData / c.fixture;
  const Outcome run = run_hwcalc(base.string() + ".in", setting, dir.path());

  EXPECT_EQ(run.status, c.status);
  EXPECT_TRUE(same_bytes(run.out, read_file(base.string() + ".out"))) << "standard output";
  EXPECT_TRUE(same_bytes(run.err, read_file(base.string() + ".err"))) << "standard error";
  if (c.printer == Printer::unopenable) {
    EXPECT_FALSE(fs::exists(kUnopenablePrinter));
  } else {
    // The printer is opened at start, so its file exists even when nothing was printed.
    ASSERT_TRUE(fs::exists(printer_file));
    EXPECT_TRUE(same_bytes(read_file(printer_file), before + read_file(base.string() + ".printer")))
        << "printer file";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HwcalcRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<E2eCase>& info) {
                           return std::string(info.param.label);
                         });

// The same runs in one process through the program's run over memory streams, one after another:
// pins that a run keeps nothing from an earlier run (the dialogue variables start at zero, the
// calculator's liquid-correlation temperature is set at every start) and ends by returning its exit
// status instead of ending the process.
TEST(HwcalcInProcess, RunsInSequenceGiveTheExpectedFiles) {
  for (const E2eCase& c : kCases) {
    // A memory printer always opens; the printer setting's cases are the process runs' own.
    if (c.printer != Printer::fresh) continue;
    SCOPED_TRACE(c.label);
    const std::string base = (kData / c.fixture).string();
    recordio::MemoryStreams io;
    io.input = read_file(base + ".in");
    EXPECT_EQ(hwcalc::run(recordio::memory_environment(io)), c.status);
    EXPECT_TRUE(same_bytes(io.output, read_file(base + ".out"))) << "standard output";
    EXPECT_TRUE(same_bytes(io.error, read_file(base + ".err"))) << "standard error";
    EXPECT_TRUE(same_bytes(io.printer, read_file(base + ".printer"))) << "printer";
  }
}

// The calculator's liquid correlation reduces by 647.3 in full precision, the table program's by
// 647.3 held in single precision: a run sets the calculator's value before anything else, and the
// liquid starting volume at 0.1 MPa and 20 C is then the calculator's 0.001001680133 m3/kg, not
// the table program's 0.001001680134.
TEST(HwcalcInProcess, UsesTheCalculatorsLiquidCorrelationTemperature) {
  hwprops::legacy::set_liquid_critical_temperature(hwprops::kReducingTemperatureSingle);
  recordio::MemoryStreams io;
  io.input = "0\n";
  EXPECT_EQ(hwcalc::run(recordio::memory_environment(io)), 0);
  EXPECT_EQ(hwprops::legacy::liquid_critical_temperature(), 647.3);
  const double p = 1.0e5, t = 20.0;
  EXPECT_NEAR(ZEPVL1(p, t), 0.001001680133, 0.5e-12);
  EXPECT_GT(std::fabs(ZEPVL1(p, t) - hwprops::liquid_volume(p, t, hwprops::kReducingTemperatureSingle)), 0.0);
}

// ---------------------------------------------------------------------------------------------------
// One dialogue typed at a real terminal: standard input and output on one pseudo-terminal, so the
// console is a single unit whose line a read ends. The terminal passes the program's bytes
// unchanged (output processing off) and echoes each typed line, line end included.

class Terminal {
 public:
  explicit Terminal(const std::string& printer) {
    std::vector<std::string> env = child_environment(printer);
    std::vector<char*> envp = c_strings(env);
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      termios mode{};
      ::tcgetattr(0, &mode);
      mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      ::tcsetattr(0, TCSANOW, &mode);
      char* argv[] = {const_cast<char*>(HWCALC_EXE), nullptr};
      ::execve(HWCALC_EXE, argv, envp.data());
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (master_ >= 0) ::close(master_);
    if (pid_ > 0 && status_ == kRunning) ::waitpid(pid_, nullptr, 0);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Reads until the screen ends with `text` (the program then waits for input); false on timeout
  // or end of output.
  bool wait_for(const std::string& text) {
    while (!ends_with(screen_, text)) {
      if (!read_more()) return false;
    }
    return true;
  }

  void type(const std::string& line) {
    const ssize_t written = ::write(master_, line.data(), line.size());
    ASSERT_EQ(written, static_cast<ssize_t>(line.size()));
  }

  // Reads to the end of the program's output and returns its exit status.
  int finish() {
    while (read_more()) {
    }
    int wstatus = 0;
    if (::waitpid(pid_, &wstatus, 0) == pid_ && WIFEXITED(wstatus)) {
      status_ = WEXITSTATUS(wstatus);
    } else {
      status_ = -1;
    }
    return status_;
  }

  const std::string& screen() const { return screen_; }

 private:
  static constexpr int kRunning = -2;

  static bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  bool read_more() {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the program has closed the terminal
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = kRunning;
  std::string screen_;
};

// Pins the shared console unit: each answer is typed on its prompt's line, the seven empty lines
// follow the typed line end, the next menu starts with one empty line, and the stop after a typed
// selection writes the stop text at the start of the following line and nothing after its line end.
TEST(HwcalcTerminal, DialogueOnOneConsoleUnit) {
  ScratchDir dir;
  const fs::path printer = dir.path() / "printer.prn";
  Terminal terminal(printer.string());
  ASSERT_TRUE(terminal.started());

  // The lines of tests/data/hwcalc/terminal_dialogue.in, each typed when its prompt is shown.
  const std::pair<const char*, const char*> kDialogue[] = {
      {"ENTER THE NUMBER PLEASE = ", "4\n"},
      {"P,T =      ", "4196985.38917 300\n"},
      {"L,T,V = ", "200 290 0.045\n"},
      {"ENTER THE NUMBER PLEASE = ", "0\n"},
  };
  std::string typed;
  for (const auto& [prompt, line] : kDialogue) {
    ASSERT_TRUE(terminal.wait_for(prompt)) << "no prompt \"" << prompt << "\"; screen so far:\n"
                                           << terminal.screen();
    terminal.type(line);
    typed += line;
  }
  EXPECT_EQ(terminal.finish(), 0);

  const std::string base = (kData / "terminal_dialogue").string();
  ASSERT_EQ(typed, read_file(base + ".in"));
  EXPECT_TRUE(same_bytes(terminal.screen(), read_file(base + ".out"))) << "terminal screen";
  EXPECT_TRUE(same_bytes(read_file(printer), read_file(base + ".printer"))) << "printer file";
}

}  // namespace
