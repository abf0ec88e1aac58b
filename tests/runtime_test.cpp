// Program runs: the stop bytes, the run-time error report, the write errors of devices (also on
// real descriptors: /dev/full, a closed pipe), the printer file and the report of one that cannot
// be opened, the process's own console outside a run, and the shared console unit on a real
// pseudo-terminal.
//
// The stop bytes follow the program end: CR LF when the console's line is open, the text
// "Stop - Program terminated." with CR LF, then every opened unit and the console closed, each
// with CR LF when its line is open. The report is CR LF, "run-time error F" and four digits, the
// statement, the unit's name in parentheses, CR LF, "- " and the message, CR LF.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <recordio/recordio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "test_devices.h"

namespace {

using recordio::Statement;

const std::string kStop = "Stop - Program terminated.\r\n";

constexpr recordio::Format kRecordA{R"f((" A"))f"};
constexpr recordio::Format kRecordX{R"f((" X"))f"};
constexpr recordio::Format kPrompt{R"f((A, \))f"};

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

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/runtime_test_XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(std::string_view leaf) const { return (path_ / leaf).string(); }

 private:
  std::filesystem::path path_;
};

// ---- The report and the stop ----

TEST(ErrorReport, Layout) {
  const struct {
    int number;
    Statement statement;
    const char* unit;
    const char* message;
    const char* bytes;
  } cases[] = {
      {6501, Statement::read, "CON", "no more input",
       "\r\nrun-time error F6501: READ(CON)\r\n- no more input\r\n"},
      {6422, Statement::write, "LPT1", "disk full",
       "\r\nrun-time error F6422: WRITE(LPT1)\r\n- disk full\r\n"},
      {6415, Statement::open, "lpt1.txt", "", "\r\nrun-time error F6415: OPEN(lpt1.txt)\r\n- \r\n"},
      {42, Statement::write, "3", "m", "\r\nrun-time error F0042: WRITE(3)\r\n- m\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(recordio::error_report(c.number, c.statement, c.unit, c.message), c.bytes);
  }
}

// The input a message quotes, and a file name, reach the terminal only as text: each control
// character but the tab is a '?', whether a C0 control, DEL, a C1 control in UTF-8 or a lone byte
// 0x80 to 0x9F; other characters, UTF-8 ones of two to four bytes and Latin-1 letters, are kept.
TEST(ErrorReport, ControlCharactersOfInputShownAsQuestionMarks) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"escape_sequence", "\"\x1b]0;owned\x07\x1b[2J\"", "\"?]0;owned??[2J\""},
      {"line_ends_and_backspace", "a\r\nb\bc\fd", "a??b?c?d"},
      {"nul_and_del", std::string("x\0y\x7f", 4), "x?y?"},
      {"tab_kept", "1\t2", "1\t2"},
      {"c1_in_utf8", "\xc2\x9b" "31m \xc2\x85", "?31m ?"},
      {"lone_c1_byte", "\x9b" "31m", "?31m"},
      {"utf8_kept", "\xc2\xa0 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\xc2\xa0 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"latin1_letter_kept", "caf\xe9", "caf\xe9"},
      {"truncated_utf8", "\xe2\x82", "\xe2?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recordio::error_report(6103, Statement::read, "CON", c.text),
              "\r\nrun-time error F6103: READ(CON)\r\n- " + c.shown + "\r\n");
    EXPECT_EQ(recordio::error_report(6415, Statement::open, c.text, "m"),
              "\r\nrun-time error F6415: OPEN(" + c.shown + ")\r\n- m\r\n");
  }
}

TEST(Stop, ExactBytes) {
  const struct {
    const char* name;
    bool terminal;
    std::function<void()> before;
    std::string output;
    std::string printer;
  } cases[] = {
      {"nothing_written", false, [] {}, kStop, ""},
      {"after_output", false, [] { recordio::write(recordio::console(), kRecordA, {}); },
       "A\r\n" + kStop + "\r\n", ""},
      // On a terminal the typed line end has ended the prompt's line: the stop text starts the
      // next line, and closing the console adds nothing.
      {"after_prompt_and_read_on_terminal", true,
       [] {
         std::int32_t n = 0;
         recordio::write(recordio::console(), kPrompt, {" N="});
         recordio::read({&n}, false);
       },
       "N=" + kStop, ""},
      // Redirected, the prompt's line is still open for the output.
      {"after_prompt_and_read_redirected", false,
       [] {
         std::int32_t n = 0;
         recordio::write(recordio::console(), kPrompt, {" N="});
         recordio::read({&n}, false);
       },
       "N=\r\n" + kStop + "\r\n", ""},
      // The printer gets its CR LF at the end when anything was printed on it, else nothing.
      {"printer_written", false,
       [] {
         recordio::open(3, "LPT1");
         recordio::write(recordio::unit(3), kRecordX, {});
       },
       kStop, "X\r\n"},
      {"printer_opened_only", false, [] { recordio::open(3, "LPT1"); }, kStop, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run("7\n", c.terminal, [&] {
      c.before();
      recordio::stop();
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.io.output, c.output);
    EXPECT_EQ(r.io.printer, c.printer);
    EXPECT_EQ(r.io.error, "");
  }
}

// A body that returns closes the units as the stop does, without the stop text.
TEST(Stop, BodyThatReturns) {
  const RunResult r = run("", false, [] {
    recordio::open(3, "PRN");
    recordio::write(recordio::console(), kRecordA, {});
    recordio::write(recordio::unit(3), kRecordX, {});
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.io.output, "A\r\n");
  EXPECT_EQ(r.io.printer, "X\r\n");
}

TEST(Fail, ReportThenUnitsClosed) {
  bool returned = false;
  const RunResult r = run("", false, [&] {
    recordio::open(3, "LPT1");
    recordio::write(recordio::console(), kRecordA, {});
    recordio::write(recordio::unit(3), kRecordX, {});
    recordio::fail(6103, Statement::read, "CON", "the value \"abc\" is not a number");
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.io.error,
            "\r\nrun-time error F6103: READ(CON)\r\n- the value \"abc\" is not a number\r\n");
  EXPECT_EQ(r.io.output, "A\r\n");
  EXPECT_EQ(r.io.printer, "X\r\n");
}

// ---- Write errors ----

std::string refusal_report(int number, const char* unit, int error) {
  const char* kind = number == 6421 ? "access denied" : "no space left";
  return recordio::error_report(
      number, Statement::write, unit,
      std::string("the device refused the output, ") + kind + " (" + std::strerror(error) + ")");
}

// Buffered output surfaces a refusal at the flush of the stop: the program ends with status 1,
// never 0. A closed pipe and other short writes are not reported.
TEST(WriteErrors, RefusalsOfStandardOutput) {
  const struct {
    const char* name;
    int error;
    int number;  // 0: not reported
  } cases[] = {
      {"ENOSPC", ENOSPC, 6422}, {"EDQUOT", EDQUOT, 6422}, {"EACCES", EACCES, 6421},
      {"EPERM", EPERM, 6421},   {"EBADF", EBADF, 6421},   {"EPIPE", EPIPE, 0},
      {"EIO", EIO, 0},          {"EAGAIN", EAGAIN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordio::MemoryStreams io;
    io.output_refusal = c.error;
    const int status = recordio::run_program(test_devices::memory_environment(io), [] {
      recordio::write(recordio::console(), kRecordA, {});
      recordio::stop();
    });
    EXPECT_EQ(status, c.number == 0 ? 0 : 1);
    EXPECT_EQ(io.error, c.number == 0 ? "" : refusal_report(c.number, "CON", c.error));
  }
}

// The flush before a read finds the refusal: the program ends before it waits for input.
TEST(WriteErrors, RefusalFoundBeforeTheRead) {
  recordio::MemoryStreams io;
  io.input = "5\n";
  io.output_refusal = ENOSPC;
  bool read_done = false;
  const int status = recordio::run_program(test_devices::memory_environment(io), [&] {
    std::int32_t n = 0;
    recordio::write(recordio::console(), kPrompt, {" N="});
    recordio::read({&n}, false);
    read_done = true;
    recordio::stop();
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(read_done);
  EXPECT_EQ(io.error, refusal_report(6422, "CON", ENOSPC));
}

TEST(WriteErrors, RefusalOfThePrinterNamesItsUnit) {
  recordio::MemoryStreams io;
  io.printer_refusal = EACCES;
  const int status = recordio::run_program(test_devices::memory_environment(io), [] {
    recordio::open(3, "LPT1");
    recordio::write(recordio::unit(3), kRecordX, {});
    recordio::stop();
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(io.error, refusal_report(6421, "LPT1", EACCES));
}

// The same on real descriptors, in a child process running the real process environment (its
// standard output replaced), so that its exit status and a death by signal are seen.
struct ChildResult {
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string out;
  std::string err;
};

void read_all(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
}

// Runs child() in a forked process with standard output and error on pipes read here; its
// return value is the exit status.
ChildResult in_child(const std::function<int()>& child) {
  int out[2];
  int err[2];
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);  // a hung child dies and fails the test instead of hanging it
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    ::_exit(child());
  }
  ::close(out[1]);
  ::close(err[1]);
  ChildResult r;
  read_all(out[0], r.out);
  read_all(err[0], r.err);
  ::close(out[0]);
  ::close(err[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  r.exited = WIFEXITED(wstatus);
  if (r.exited) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  return r;
}

void redirect_stdout(int fd) {
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

TEST(WriteErrors, DevFullIsNoSpaceLeft) {
  const ChildResult r = in_child([] {
    redirect_stdout(::open("/dev/full", O_WRONLY));
    return recordio::run_program(recordio::standard_environment(), [] {
      recordio::write(recordio::console(), kRecordA, {});
      recordio::stop();
    });
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal_report(6422, "CON", ENOSPC));
}

// A descriptor open for reading only refuses writes with EBADF.
TEST(WriteErrors, ReadOnlyStandardOutputIsAccessDenied) {
  const ChildResult r = in_child([] {
    redirect_stdout(::open("/dev/null", O_RDONLY));
    return recordio::run_program(recordio::standard_environment(), [] {
      recordio::write(recordio::console(), kRecordA, {});
      recordio::stop();
    });
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refusal_report(6421, "CON", EBADF));
}

// Output to a pipe whose reader has gone is dropped: no SIGPIPE, no report, status 0, also when
// the buffer is written out in the middle of the run.
TEST(WriteErrors, ClosedPipeIsNotFatal) {
  const ChildResult r = in_child([] {
    int p[2];
    if (::pipe(p) != 0) return 99;
    ::close(p[0]);
    redirect_stdout(p[1]);
    return recordio::run_program(recordio::standard_environment(), [] {
      static constexpr recordio::Format kLine{R"f((" ", 13("----------")))f"};
      for (int i = 0; i < 1000; ++i) recordio::write(recordio::console(), kLine, {});
      recordio::stop();
    });
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(WriteErrors, StandardEnvironmentIgnoresSigpipe) {
  const ChildResult r = in_child([] {
    std::signal(SIGPIPE, SIG_DFL);
    recordio::standard_environment();
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    return now.sa_handler == SIG_IGN ? 0 : 1;
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
}

// ---- The printer ----

// The printer file is appended to, never overwritten, and created if missing with mode 0666
// less the umask.
TEST(Printer, FileIsAppendedToAndCreatedIfMissing) {
  const TempDir dir;
  const std::string path = dir / "hwcalc.prn";
  const auto one_listing = [&] {
    recordio::MemoryStreams io;
    recordio::Environment env = test_devices::memory_environment(io);
    env.printer = nullptr;
    env.printer_path = path;
    return recordio::run_program(env, [] {
      recordio::open(3, "LPT1");
      recordio::write(recordio::unit(3), kRecordX, {});
      recordio::write(recordio::unit(3), kRecordA, {});
      recordio::stop();
    });
  };
  EXPECT_EQ(one_listing(), 0);
  EXPECT_EQ(file_bytes(path), "X\r\nA\r\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  EXPECT_EQ(one_listing(), 0);
  EXPECT_EQ(file_bytes(path), "X\r\nA\r\nX\r\nA\r\n");
}

// Where the printer comes from is the program's to say; the report ends with it.
constexpr const char* kPrinterOrigin = "the printer of this test";

// An unusable printer is reported when the unit is opened, before anything else happens.
struct OpenFailure {
  int status = -1;
  bool went_on = false;
  std::string error;
  std::string output;
};

OpenFailure open_printer_at(const std::string& path, const char* origin = kPrinterOrigin) {
  recordio::MemoryStreams io;
  recordio::Environment env = test_devices::memory_environment(io);
  env.printer = nullptr;
  env.printer_path = path;
  env.printer_origin = origin;
  OpenFailure f;
  f.status = recordio::run_program(env, [&] {
    recordio::open(3, "LPT1");
    f.went_on = true;
    recordio::stop();
  });
  f.error = io.error;
  f.output = io.output;
  return f;
}

std::string open_report(int number, const std::string& path, int error) {
  return recordio::error_report(number, Statement::open, "LPT1",
                                "cannot open the printer " + path + " for appending: " +
                                    std::strerror(error) + " (" + kPrinterOrigin + ")");
}

TEST(Printer, UnusablePathIsReportedAtOpen) {
  const TempDir dir;
  { std::ofstream(dir / "plain") << "x"; }
  const struct {
    const char* name;
    std::string path;
    int error;
    int number;
  } cases[] = {
      {"missing_directory", dir / "missing/hwcalc.prn", ENOENT, 6415},
      {"under_a_plain_file", dir / "plain/hwcalc.prn", ENOTDIR, 6415},
      {"a_directory", dir / "", EISDIR, 6417},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OpenFailure f = open_printer_at(c.path);
    EXPECT_EQ(f.status, 1);
    EXPECT_FALSE(f.went_on);
    EXPECT_EQ(f.error, open_report(c.number, c.path, c.error));
    EXPECT_EQ(f.output, "");
  }
}

// A program that says nothing of where its printer comes from gets the report without it.
TEST(Printer, ReportWithoutOrigin) {
  const TempDir dir;
  const std::string path = dir / "missing/listing.prn";
  const OpenFailure f = open_printer_at(path, "");
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.error, recordio::error_report(6415, Statement::open, "LPT1",
                                            "cannot open the printer " + path +
                                                " for appending: No such file or directory"));
}

// Access denied: a directory the program may not search. Root may search any directory, so the
// check runs in a child that has given up root.
TEST(Printer, AccessDeniedIsReportedAtOpen) {
  const TempDir dir;
  const std::string locked = dir / "locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0), 0);
  const std::string path = locked + "/hwcalc.prn";
  const ChildResult r = in_child([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 98;
    const OpenFailure f = open_printer_at(path);
    std::fputs(f.error.c_str(), stderr);
    return f.status;
  });
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, open_report(6416, path, EACCES));
}

// The serial line is a device that exists or not: a missing one is reported and never created.
TEST(Printer, SerialLineIsNeverCreated) {
  const TempDir dir;
  const std::string path = dir / "ttyS9";
  recordio::MemoryStreams io;
  recordio::Environment env = test_devices::memory_environment(io);
  env.line = nullptr;
  env.line_path = path;
  const int status = recordio::run_program(env, [] {
    recordio::open(2, "LINE");
    recordio::stop();
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(io.error, recordio::error_report(6415, Statement::open, "LINE",
                                             "cannot open the serial line " + path +
                                                 " for appending: No such file or directory"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---- Outside any run: the process's own console, and the process ends ----

TEST(ProcessConsole, StopEndsTheProcess) {
  const ChildResult r = in_child([]() -> int {
    recordio::write(recordio::console(), kRecordA, {});
    recordio::stop();
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "A\r\n" + kStop + "\r\n");
}

TEST(ProcessConsole, FailEndsTheProcess) {
  const ChildResult r = in_child([]() -> int {
    recordio::write(recordio::console(), kRecordA, {});
    std::fputs("|", stdout);  // other output of the process keeps its place
    recordio::fail(6501, Statement::read, "CON", "no more input");
  });
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "A|\r\n");
  EXPECT_EQ(r.err, "\r\nrun-time error F6501: READ(CON)\r\n- no more input\r\n");
}

// ---- The shared console unit on a real terminal ----

// Reads the terminal's master side until want has arrived or the child has closed the terminal.
bool read_master(int master, std::string& into, std::string_view want) {
  char buffer[512];
  while (want.empty() || into.find(want) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return false;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return want.empty();  // EIO once the child has closed its side
    into.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// With standard input and output on one terminal there is one console unit: the prompt with the
// continue item is answered on its line, the typed line end (the terminal's echo) ends that line,
// and the next record starts right there with no line end of its own.
TEST(TerminalConsole, OneUnitForReadsAndWrites) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the program's bytes unchanged, LF not made CR LF
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);

  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::alarm(20);
    if (::login_tty(slave) != 0) ::_exit(97);
    ::_exit(recordio::run_program(recordio::standard_environment(), [] {
      static constexpr recordio::Format kGot{R"f((" GOT ", I3))f"};
      std::int32_t n = 0;
      recordio::write(recordio::console(), kPrompt, {" NUMBER = "});
      recordio::read({&n}, false);
      recordio::write(recordio::console(), kGot, {n});
      recordio::stop();
    }));
  }
  ::close(slave);
  std::string seen;
  const bool prompted = read_master(master, seen, "NUMBER = ");
  EXPECT_TRUE(prompted) << seen;
  if (prompted) {
    EXPECT_EQ(::write(master, "42\n", 3), 3);
    read_master(master, seen, "");
  }
  ::close(master);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  // The echo "42" LF, then the record, the stop's CR LF, the stop text, the closing CR LF.
  EXPECT_EQ(seen, "NUMBER = 42\nGOT  42\r\n" + kStop + "\r\n");
}

}  // namespace
