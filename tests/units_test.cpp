// Units: carriage control and line state on exact bytes, the console's line state through reads
// (one shared unit or two), the write statement on top of the walk, and units on the devices the
// program names.
//
// Every expected byte string below is worked out by hand from the carriage-control rules:
// blank/other -> CR LF, "0" -> CR LF CR LF, "1" -> CR LF FF BS SP CR, "+" -> CR while the line is
// open; on a line not open blank writes nothing and "0" one CR LF; continue pending prints the
// whole record with nothing before it; a read writes CR LF first when the line is open and no
// continue is pending, and leaves the line not open.

#include <gtest/gtest.h>
#include <recordio/recordio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "test_devices.h"

namespace {

using recordio::MemoryOutput;
using recordio::Unit;

constexpr std::string_view kStop = "Stop - Program terminated.\r\n";

// ---- Carriage control on one unit ----

enum class Op { record, continue_line, read, close };
struct Step {
  Op op;
  std::string_view chars = {};
};

struct ControlCase {
  const char* name;
  std::vector<Step> steps;
  std::string_view bytes;
};

Step rec(std::string_view chars) {
  return {Op::record, chars};
}
const Step kContinue{Op::continue_line};
const Step kRead{Op::read};
const Step kClose{Op::close};

const std::vector<ControlCase>& control_cases() {
  static const std::vector<ControlCase> cases = {
      // The first record on a unit: its line is not open yet.
      {"first_blank_starts_on_current_line", {rec(" A")}, "A"},
      {"first_zero_owes_one_line_end", {rec("0A")}, "\r\nA"},
      {"first_one_writes_whole_page_sequence", {rec("1A")}, "\r\n\f\b \rA"},
      {"first_plus_writes_cr", {rec("+A")}, "\rA"},
      {"first_other_character_acts_as_blank", {rec("XA")}, "A"},
      // With the line open, the table applies.
      {"open_blank", {rec(" A"), rec(" B")}, "A\r\nB"},
      {"open_zero", {rec(" A"), rec("0B")}, "A\r\n\r\nB"},
      {"open_one", {rec(" A"), rec("1B")}, "A\r\n\f\b \rB"},
      {"open_plus_overprints", {rec(" A"), rec("+B")}, "A\rB"},
      {"open_other_character_acts_as_blank", {rec(" A"), rec("7B")}, "A\r\nB"},
      {"control_only_record_prints_spacing_only", {rec(" A"), rec("0")}, "A\r\n\r\n"},
      // An empty record is one blank: it opens the line without printing anything.
      {"empty_records_are_blanks", {rec(""), rec(""), rec(" A")}, "\r\n\r\nA"},
      // Continue pending: the whole record, its first character too, with nothing before it;
      // only for the next record.
      {"continue_prints_whole_record", {rec(" P="), kContinue, rec(" B"), rec(" C")}, "P= B\r\nC"},
      {"continue_prints_page_control_as_data", {rec(" P="), kContinue, rec("1B")}, "P=1B"},
      {"continue_on_new_unit", {kContinue, rec(" B")}, " B"},
      // A read: CR LF when the line is open and no continue is pending; then the line is not open.
      {"read_ends_open_line", {rec(" A"), kRead, rec(" B")}, "A\r\nB"},
      {"read_then_plus_after_line_end", {rec(" A"), kRead, rec("+B")}, "A\r\n\rB"},
      {"read_then_zero_owes_one_line_end", {rec(" A"), kRead, rec("0B")}, "A\r\n\r\nB"},
      {"read_after_prompt_types_on_its_line", {rec(" P="), kContinue, kRead, rec(" B")}, "P=B"},
      {"read_on_new_unit_writes_nothing", {kRead, rec(" B")}, "B"},
      {"second_read_writes_nothing", {rec(" A"), kRead, kRead, rec(" B")}, "A\r\nB"},
      // Closing: CR LF when the line is open.
      {"close_open_line", {rec(" A"), kClose}, "A\r\n"},
      {"close_new_unit", {kClose}, ""},
      {"close_after_read", {rec(" A"), kRead, kClose}, "A\r\n"},
      {"close_after_prompt", {rec(" P="), kContinue, kClose}, "P=\r\n"},
  };
  return cases;
}

void apply(Unit& unit, const Step& step) {
  switch (step.op) {
    case Op::record:
      unit.record(step.chars);
      break;
    case Op::continue_line:
      unit.continue_line();
      break;
    case Op::read:
      unit.begin_read();
      unit.end_read();
      break;
    case Op::close:
      unit.close();
      break;
  }
}

TEST(CarriageControl, ExactBytesOfRecordsReadsAndClosing) {
  for (const ControlCase& c : control_cases()) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    Unit unit(3, "LPT1", std::make_shared<MemoryOutput>(bytes), true);
    for (const Step& step : c.steps) apply(unit, step);
    unit.device().flush();
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(CarriageControl, LineStateTransitions) {
  std::string bytes;
  Unit unit(3, "LPT1", std::make_shared<MemoryOutput>(bytes), true);
  using State = std::pair<bool, bool>;  // line open, continue pending
  const auto state = [&] {
    return State{unit.line_state().line_open, unit.line_state().continue_pending};
  };
  EXPECT_EQ(state(), State(false, false));
  unit.record(" A");
  EXPECT_EQ(state(), State(true, false));
  unit.continue_line();
  EXPECT_EQ(state(), State(true, true));
  unit.begin_read();
  EXPECT_EQ(state(), State(true, false));  // continue cleared, the line still open while typing
  unit.end_read();
  EXPECT_EQ(state(), State(false, false));
  unit.record(" B");
  unit.continue_line();
  unit.close();
  EXPECT_EQ(state(), State(false, false));
}

// An ordinary file is no device unit: records go whole, each followed by CR LF, and the continue
// item changes nothing.
TEST(CarriageControl, OrdinaryFileUnitWritesRecordsWhole) {
  std::string bytes;
  Unit unit(7, "out.txt", std::make_shared<MemoryOutput>(bytes), false);
  unit.record(" A");
  unit.continue_line();
  unit.record("0B");
  unit.record("");
  unit.close();
  unit.device().flush();
  EXPECT_EQ(bytes, " A\r\n0B\r\n\r\n");
}

// ---- Whole runs: write statements and reads on the console ----

struct RunResult {
  int status = -1;
  recordio::MemoryStreams io;
};

RunResult run(std::string input, bool terminal, const std::function<void()>& body) {
  RunResult r;
  r.io.input = std::move(input);
  r.io.terminal = terminal;
  r.status = recordio::run_program(test_devices::memory_environment(r.io), body);
  return r;
}

constexpr recordio::Format kRecordA{R"f((" A"))f"};
constexpr recordio::Format kRecordB{R"f((" B"))f"};
constexpr recordio::Format kOverprintB{R"f(("+B"))f"};
constexpr recordio::Format kPrompt{R"f((A, \))f"};
constexpr recordio::Format kSelectOne{R"f((/, 10X, "SELECT ONE", /))f"};
constexpr recordio::Format kIndented{R"f((10X, A))f"};

// Three records: empty, ten blanks and the text, empty. On a line already open: CR LF, then CR LF,
// nine blanks and SELECT ONE, then CR LF.
TEST(WriteStatement, RecordsOfAHeadingOnAnOpenLine) {
  const RunResult r = run("", false, [] {
    recordio::write(recordio::console(), kRecordA, {});
    recordio::write(recordio::console(), kSelectOne, {});
    recordio::stop();
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.io.output,
            "A\r\n\r\n         SELECT ONE\r\n" + std::string("\r\n") + std::string(kStop) + "\r\n");
}

// (10X, A) with 13 characters: one record of 23, printed as nine blanks and the string; the first
// record of the run starts on the current line.
TEST(WriteStatement, FirstRecordOfTheRunStartsOnTheCurrentLine) {
  const RunResult r = run("", false, [] {
    recordio::write(recordio::console(), kIndented, {"Thirteen char"});
    recordio::stop();
  });
  EXPECT_EQ(r.io.output, "         Thirteen char\r\n" + std::string(kStop) + "\r\n");
}

// The console through a read: with both streams on a terminal one unit with one line state,
// otherwise the read leaves the output's line state alone.
struct ConsoleCase {
  const char* name;
  bool terminal;
  const recordio::Format* first;
  bool first_is_prompt;
  const recordio::Format* after;
  std::string_view output;  // before the stop
};

TEST(ConsoleThroughRead, SharedAndSplitConsole) {
  const ConsoleCase cases[] = {
      // The answer is typed on the prompt's line; the read ends that line on the terminal.
      {"shared_prompt", true, &kPrompt, true, &kRecordB, "P=B"},
      // Redirected: the prompt's line stays open with continue pending, so the next record is
      // appended to it whole, its first character printed as data.
      {"split_prompt", false, &kPrompt, true, &kRecordB, "P= B"},
      {"shared_record", true, &kRecordA, false, &kRecordB, "A\r\nB"},
      {"split_record", false, &kRecordA, false, &kRecordB, "A\r\nB"},
      {"shared_overprint", true, &kRecordA, false, &kOverprintB, "A\r\n\rB"},
      {"split_overprint", false, &kRecordA, false, &kOverprintB, "A\rB"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t value = -1;
    const RunResult r = run("5\n", c.terminal, [&] {
      if (c.first_is_prompt) {
        recordio::write(recordio::console(), *c.first, {" P="});
      } else {
        recordio::write(recordio::console(), *c.first, {});
      }
      recordio::read({&value}, false);
      recordio::write(recordio::console(), *c.after, {});
      recordio::stop();
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(value, 5);
    // The line is open at the stop in every case: CR LF, the stop text, CR LF at closing.
    EXPECT_EQ(r.io.output, std::string(c.output) + "\r\n" + std::string(kStop) + "\r\n");
  }
}

// Values that do not suit their data items end the program with the write error report; the
// records handed over before stay printed.
TEST(WriteStatement, WalkErrorsAreRunTimeErrors) {
  static constexpr recordio::Format kInteger{R"f((" A", /, " N=", I5))f"};
  static constexpr recordio::Format kReal{R"f((" A", /, " X=", F8.2))f"};
  static constexpr recordio::Format kHeading2{R"f((" A", /, " H"))f"};
  struct WalkCase {
    const char* name;
    std::function<void()> statement;
    std::string_view report;
  };
  const WalkCase cases[] = {
      {"double_for_I", [] { recordio::write(recordio::console(), kInteger, {1.5}); },
       "\r\nrun-time error F6206: WRITE(CON)\r\n"
       "- a real number met a data item other than E, D or F in the format\r\n"},
      {"integer_for_F", [] { recordio::write(recordio::console(), kReal, {3}); },
       "\r\nrun-time error F6207: WRITE(CON)\r\n"
       "- an integer met a data item other than I in the format\r\n"},
      {"string_for_I", [] { recordio::write(recordio::console(), kInteger, {"x"}); },
       "\r\nrun-time error F6205: WRITE(CON)\r\n"
       "- a character string met a data item other than A in the format\r\n"},
      {"values_left_over", [] { recordio::write(recordio::console(), kHeading2, {1}); },
       "\r\nrun-time error F6204: WRITE(CON)\r\n"
       "- values are left over and the format has no data item for them\r\n"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run("", false, [&] {
      c.statement();
      recordio::stop();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.io.error, c.report);
    // " A" was handed over at the "/", the unfinished record is dropped by the walk, and the
    // console's open line gets its CR LF when the report closes the units.
    EXPECT_EQ(r.io.output, "A\r\n");
  }
}

// ---- Device names ----

// A unit opened on a device name writes that device, with a line state of its own; no file is
// created. " X" is its first record, printed as X; the CR LF comes from its closing at the stop.
TEST(DeviceNames, OpenedUnitsReachTheirDevices) {
  static constexpr recordio::Format kX{R"f((" X"))f"};
  enum Stream { output, error, printer, line };
  const struct {
    const char* name;
    Stream stream;
  } cases[] = {
      {"CON", output},       {"user", output}, {"ERR", error}, {"LPT1", printer},
      {"lpt1.txt", printer}, {"PRN", printer}, {"LINE", line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run("", false, [&] {
      recordio::open(4, c.name);
      recordio::write(recordio::unit(4), kX, {});
      recordio::stop();
    });
    EXPECT_EQ(r.status, 0);
    const std::string unit_bytes = "X\r\n";
    // On CON the console's own line is not open: the stop text follows X on its line, and the
    // unit's CR LF comes after it.
    EXPECT_EQ(r.io.output,
              c.stream == output ? "X" + std::string(kStop) + "\r\n" : std::string(kStop));
    EXPECT_EQ(r.io.error, c.stream == error ? unit_bytes : "");
    EXPECT_EQ(r.io.printer, c.stream == printer ? unit_bytes : "");
    EXPECT_EQ(r.io.line, c.stream == line ? unit_bytes : "");
  }
}

// Unit 5 on CON shares standard output with the console but not its line state; at the stop the
// opened unit is closed before the console.
TEST(DeviceNames, OpenedConsoleUnitHasItsOwnLineState) {
  const RunResult r = run("", false, [] {
    recordio::open(5, "CON");
    recordio::write(recordio::console(), kRecordA, {});
    recordio::write(recordio::unit(5), kRecordB, {});
    recordio::stop();
  });
  EXPECT_EQ(r.io.output, "AB\r\n" + std::string(kStop) + "\r\n" + "\r\n");
}

// Opening a connected unit again closes it first: the printer gets its line end then.
TEST(DeviceNames, ReopeningClosesTheUnitFirst) {
  const RunResult r = run("", false, [] {
    recordio::open(3, "LPT1");
    recordio::write(recordio::unit(3), kRecordA, {});
    recordio::open(3, "CON");
    recordio::write(recordio::unit(3), kRecordB, {});
    recordio::stop();
  });
  EXPECT_EQ(r.io.printer, "A\r\n");
  // The console's own line was never opened: the stop text follows B directly; unit 3 then gets
  // its CR LF at closing.
  EXPECT_EQ(r.io.output, "B" + std::string(kStop) + "\r\n");
}

TEST(DeviceNames, UnitNeverOpenedIsReported) {
  const RunResult r = run("", false, [] {
    recordio::write(recordio::unit(9), kRecordA, {});
    recordio::stop();
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.io.error,
      "\r\nrun-time error F6418: WRITE(9)\r\n- unit 9 is not connected: it was never opened\r\n");
}

// An ordinary file name opens that file for appending; records go whole with CR LF after each.
// Without the program's device names there are no devices: LPT1 is a file like any other.
TEST(DeviceNames, NoneWithoutTheProgramsNames) {
  char dir_template[] = "/tmp/units_test_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  recordio::MemoryStreams io;
  const int status = recordio::run_program(recordio::memory_environment(io), [] {
    recordio::open(3, "LPT1");
    recordio::write(recordio::unit(3), kRecordA, {});
    recordio::stop();
  });
  std::filesystem::current_path(home);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(io.printer, "");
  std::ifstream in(dir / "LPT1", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, " A\r\n");
  std::filesystem::remove_all(dir);
}

TEST(DeviceNames, OrdinaryFileIsAppendedTo) {
  char dir_template[] = "/tmp/units_test_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::string path = (dir / "listing.out").string();
  const auto write_once = [&] {
    return run("", false, [&] {
      recordio::open(7, path);
      recordio::write(recordio::unit(7), kRecordA, {});
      recordio::write(recordio::unit(7), kPrompt, {"0P="});
      recordio::write(recordio::unit(7), kRecordB, {});
      recordio::stop();
    });
  };
  EXPECT_EQ(write_once().status, 0);
  EXPECT_EQ(write_once().status, 0);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes, " A\r\n0P=\r\n B\r\n A\r\n0P=\r\n B\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
