// Helpers of the fault tests: the built programs run as processes on standard streams that fail
// (a full device, a closed pipe, an unreadable input), and the input sets far outside every
// physical range that both programs are given.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace faults {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

// The files and directories a test process made in the temporary directory, removed (in reverse
// order: files before their directory) when the process ends.
class TempPaths {
 public:
  TempPaths() = default;
  TempPaths(const TempPaths&) = delete;
  TempPaths& operator=(const TempPaths&) = delete;
  ~TempPaths() {
    for (auto p = paths_.rbegin(); p != paths_.rend(); ++p) {
      chmod(p->c_str(), 0700);
      ::remove(p->c_str());
    }
  }
  void add(const std::string& path) { paths_.push_back(path); }

 private:
  std::vector<std::string> paths_;
};

inline TempPaths& temp_paths() {
  static TempPaths paths;
  return paths;
}

// A fresh path in the test's temporary directory; the file exists and is empty.
inline std::string temp_path(const char* stem) {
  std::string path = ::testing::TempDir() + stem + "XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  temp_paths().add(path);
  return path;
}

// How a process ended: its exit status, or the signal that killed it.
struct Ending {
  bool exited = false;
  int status = -1;
  int signal = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Ending& e) {
  if (e.exited) return os << "exit status " << e.status;
  return os << "killed by signal " << e.signal;
}

// One start of a program. Each standard stream is a descriptor of the test's (the child gets a
// copy as 0, 1 or 2), or -1 for a descriptor that is closed in the child.
struct Start {
  const char* exe = nullptr;
  int input = -1;
  int output = -1;
  int error = -1;
  std::vector<std::string> environment;  // NAME=value entries added to the test's own
  // A run as root may write any file; the unprivileged user (65534) meets the file modes.
  bool unprivileged = false;
};

// A copy of the executable that the unprivileged user can run wherever the build lies (a clone
// in a directory only root may enter, say): in a fresh directory of the temporary directory, both
// open to everyone.
inline std::string runnable_by_everyone(const std::string& exe) {
  std::string dir = ::testing::TempDir() + "hw_unprivileged_XXXXXX";
  if (mkdtemp(dir.data()) == nullptr || chmod(dir.c_str(), 0755) != 0) {
    ADD_FAILURE() << "cannot make a directory for " << exe;
    return exe;
  }
  temp_paths().add(dir);
  const std::string copy = dir + "/" + exe.substr(exe.rfind('/') + 1);
  temp_paths().add(copy);
  std::ifstream in(exe, std::ios::binary);
  std::ofstream out(copy, std::ios::binary);
  out << in.rdbuf();
  out.close();
  if (!out || chmod(copy.c_str(), 0755) != 0) ADD_FAILURE() << "cannot copy " << exe;
  return copy;
}

// Starts the program; returns its process id (-1 when it cannot be started).
inline pid_t spawn(const Start& s) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  for (const std::string& extra : s.environment) {
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env_text, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env_text.push_back(extra);
  }
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool drop = s.unprivileged && geteuid() == 0;
  std::string exe = drop ? runnable_by_everyone(s.exe) : std::string(s.exe);
  char* argv[] = {exe.data(), nullptr};

  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    const int wanted[3] = {s.input, s.output, s.error};
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = wanted[i] >= 0 ? fcntl(wanted[i], F_DUPFD, 10) : -1;
    for (int i = 0; i < 3; ++i) {
      if (moved[i] >= 0) {
        dup2(moved[i], i);
        close(moved[i]);
      } else {
        close(i);
      }
    }
    // The test runner's SIGPIPE disposition must not decide the program's.
    signal(SIGPIPE, SIG_DFL);
    if (drop) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  if (pid < 0) ADD_FAILURE() << "cannot start " << s.exe;
  return pid;
}

// Waits for a process started by spawn().
inline Ending wait_for(pid_t pid) {
  Ending ending;
  if (pid < 0) return ending;
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0) {
  }
  if (WIFEXITED(wait_status)) {
    ending.exited = true;
    ending.status = WEXITSTATUS(wait_status);
    EXPECT_NE(ending.status, 127) << "the program could not be started";
    EXPECT_NE(ending.status, 126) << "the program could not be started as an unprivileged user";
  } else if (WIFSIGNALED(wait_status)) {
    ending.signal = WTERMSIG(wait_status);
  }
  return ending;
}

// Starts the program and waits for it.
inline Ending run(const Start& s) {
  return wait_for(spawn(s));
}

// A descriptor open for reading on path, or for writing (O_APPEND) when write is true.
inline int open_fd(const std::string& path, bool write = false) {
  const int fd = open(path.c_str(), write ? (O_WRONLY | O_APPEND) : O_RDONLY);
  EXPECT_GE(fd, 0) << "cannot open " << path;
  return fd;
}

// The report the runtime writes for a failed statement: CR LF, the number, the statement and the
// unit, CR LF, "- " and the message, CR LF.
inline std::string report(const char* number, const char* statement, const char* message) {
  return std::string("\r\nrun-time error F") + number + ": " + statement + "\r\n- " + message +
         "\r\n";
}

// ---- Input sets far outside every physical range ----
//
// No state of heavy water has the given values of any of these sets, and each solve starts where
// the free energy has no value (a temperature at or below 0 K, a volume that is zero, negative or
// so small or large that the density's powers overflow) or steps there at once (given values of
// +-1e308 make the residuals about +-1e308: the first step overflows or carries the temperature
// far below 0 K). Every such solve must give up visibly: one report on the console, L = 1001, the
// estimates (or the given value the solver presets) in VO1 and VO2, and the six free-energy
// values NaN, so that the printed row cannot pass for a state. Why each set has no state:
//   - a given volume of 0 or less, or of 1e-300 or 1e308 m3/kg, a given temperature of -300 or
//     1e308 deg C, or a given pressure, energy or entropy of +-1e308;
//   - the sets that start from impossible estimates (-300 deg C, 1e308 deg C or m3/kg, 1e-300
//     m3/kg) give values inside the two-phase region: at 1e5 Pa an internal energy or enthalpy of
//     1e6 J/kg or an entropy of 3000 J/(kg K) (between the saturated liquid, about 0.4 MJ/kg and
//     1.3 kJ/(kg K), and the saturated vapour, about 2.5 MJ/kg and 7 kJ/(kg K)), a volume of
//     0.05 m3/kg at 1e5 Pa (the saturated vapour has about 1.7 m3/kg), and 1e5 J/kg with
//     0.05 m3/kg (a liquid near 24 deg C with a trace of vapour), where no single phase exists.
// The fixed-volume pairs (K = 5, 6, 7) start at the given volume and never take a starting
// estimate; for the other pairs an estimate below 0 deg C starts the estimate step, which leaves
// the temperature alone. The independent model of the computation (tests/model/hwmodel.py) gives
// up on every set as well.
struct Shown {
  const char* value;  // as typed
  const char* d;      // D15.8 text, without its leading blanks
  const char* e;      // E20.8 text, without its leading blanks
};

inline constexpr Shown kShown[] = {
    {"300", ".30000000D+03", ".30000000E+03"},      {"-300", "-.30000000D+03", "-.30000000E+03"},
    {"0", ".00000000D+00", ".00000000E+00"},        {"0.05", ".50000000D-01", ".50000000E-01"},
    {"-5", "-.50000000D+01", "-.50000000E+01"},     {"1E308", ".10000000+309", ".10000000+309"},
    {"-1E308", "-.10000000+309", "-.10000000+309"}, {"1E-300", ".10000000-299", ".10000000-299"},
    {"1E5", ".10000000D+06", ".10000000E+06"},      {"1E6", ".10000000D+07", ".10000000E+07"},
    {"3000", ".30000000D+04", ".30000000E+04"},
};

inline const Shown& shown(std::string_view value) {
  for (const Shown& s : kShown) {
    if (value == s.value) return s;
  }
  ADD_FAILURE() << "no printed form for " << value;
  return kShown[0];
}

struct ExtremeSet {
  const char* name;
  int K;
  const char* VI1;
  const char* VI2;
  const char* VO1;
  const char* VO2;
  // The report's last two lines when they follow from the start point alone (the start is
  // outside the domain and is shown as it stands), else nullptr.
  const char* tnew_line;
  const char* vnew_line;
};

inline constexpr const char* kTnew300 = "         TNEW=    300.000000";
inline constexpr const char* kTnewMinus300 = "         TNEW=   -300.000000";

inline constexpr ExtremeSet kExtremeSets[] = {
    {"PU_below_absolute_zero", 1, "1E5", "1E6", "-300", "0.05", kTnewMinus300, nullptr},
    {"PU_huge_given", 1, "1E308", "1E308", "300", "0.05", nullptr, nullptr},
    {"PU_huge_negative_given", 1, "-1E308", "-1E308", "300", "0.05", nullptr, nullptr},
    {"PU_huge_estimates", 1, "1E5", "1E6", "1E308", "1E308", nullptr, nullptr},
    {"PU_tiny_volume_estimate", 1, "1E5", "1E6", "300", "1E-300", nullptr, nullptr},
    {"PS_below_absolute_zero", 2, "1E5", "3000", "-300", "0.05", kTnewMinus300, nullptr},
    {"PS_huge_given", 2, "1E308", "1E308", "300", "0.05", nullptr, nullptr},
    {"PS_huge_negative_given", 2, "-1E308", "-1E308", "300", "0.05", nullptr, nullptr},
    {"PS_huge_estimates", 2, "1E5", "3000", "1E308", "1E308", nullptr, nullptr},
    {"PS_tiny_volume_estimate", 2, "1E5", "3000", "300", "1E-300", nullptr, nullptr},
    {"HP_below_absolute_zero", 3, "1E6", "1E5", "-300", "0.05", kTnewMinus300, nullptr},
    {"HP_huge_given", 3, "1E308", "1E308", "300", "0.05", nullptr, nullptr},
    {"HP_huge_negative_given", 3, "-1E308", "-1E308", "300", "0.05", nullptr, nullptr},
    {"HP_huge_estimates", 3, "1E6", "1E5", "1E308", "1E308", nullptr, nullptr},
    {"HP_tiny_volume_estimate", 3, "1E6", "1E5", "300", "1E-300", nullptr, nullptr},
    {"PT_below_absolute_zero", 4, "1E5", "-300", "0", "0.05", kTnewMinus300, nullptr},
    {"PT_huge_pressure", 4, "1E308", "300", "0", "0.05", nullptr, nullptr},
    {"PT_huge_negative_pressure", 4, "-1E308", "300", "0", "0.05", nullptr, nullptr},
    {"PT_huge_temperature", 4, "1E5", "1E308", "0", "0.05", nullptr, nullptr},
    {"PV_zero_volume", 5, "1E5", "0", "300", "0", kTnew300, "         VNEW=       .000000"},
    {"PV_negative_volume", 5, "1E5", "-5", "300", "0", kTnew300, "         VNEW=     -5.000000"},
    {"PV_huge_negative_volume", 5, "1E5", "-1E308", "300", "0", kTnew300,
     "         VNEW=**************"},
    {"PV_below_absolute_zero", 5, "1E5", "0.05", "-300", "0", kTnewMinus300,
     "         VNEW=       .050000"},
    {"PV_huge_negative_pressure", 5, "-1E308", "0.05", "300", "0", nullptr, nullptr},
    {"PV_huge_volume", 5, "1E5", "1E308", "300", "0", nullptr, nullptr},
    {"PV_tiny_volume", 5, "1E5", "1E-300", "300", "0", nullptr, nullptr},
    {"PV_huge_temperature_estimate", 5, "1E5", "0.05", "1E308", "0", nullptr, nullptr},
    {"HV_zero_volume", 6, "1E5", "0", "300", "0", kTnew300, "         VNEW=       .000000"},
    {"HV_negative_volume", 6, "1E5", "-5", "300", "0", kTnew300, "         VNEW=     -5.000000"},
    {"HV_huge_negative_volume", 6, "1E5", "-1E308", "300", "0", kTnew300,
     "         VNEW=**************"},
    {"HV_below_absolute_zero", 6, "1E5", "0.05", "-300", "0", kTnewMinus300,
     "         VNEW=       .050000"},
    {"HV_huge_enthalpy", 6, "1E308", "0.05", "300", "0", nullptr, nullptr},
    {"HV_huge_negative_enthalpy", 6, "-1E308", "0.05", "300", "0", nullptr, nullptr},
    {"HV_huge_volume", 6, "1E5", "1E308", "300", "0", nullptr, nullptr},
    {"HV_tiny_volume", 6, "1E5", "1E-300", "300", "0", nullptr, nullptr},
    {"HV_huge_temperature_estimate", 6, "1E5", "0.05", "1E308", "0", nullptr, nullptr},
    {"UV_zero_volume", 7, "1E5", "0", "300", "0", kTnew300, "         VNEW=       .000000"},
    {"UV_negative_volume", 7, "1E5", "-5", "300", "0", kTnew300, "         VNEW=     -5.000000"},
    {"UV_huge_negative_volume", 7, "1E5", "-1E308", "300", "0", kTnew300,
     "         VNEW=**************"},
    {"UV_below_absolute_zero", 7, "1E5", "0.05", "-300", "0", kTnewMinus300,
     "         VNEW=       .050000"},
    {"UV_huge_energy", 7, "1E308", "0.05", "300", "0", nullptr, nullptr},
    {"UV_huge_negative_energy", 7, "-1E308", "0.05", "300", "0", nullptr, nullptr},
    {"UV_huge_volume", 7, "1E5", "1E308", "300", "0", nullptr, nullptr},
    {"UV_tiny_volume", 7, "1E5", "1E-300", "300", "0", nullptr, nullptr},
    {"UV_huge_temperature_estimate", 7, "1E5", "0.05", "1E308", "0", nullptr, nullptr},
};

inline void PrintTo(const ExtremeSet& s, std::ostream* os) {
  *os << s.name;
}

// The report of one give-up, whichever the solver writes (no convergence, or no valid state),
// has one line with the first given value.
inline constexpr std::string_view kReportLine = "\r\n         VI1 =";

// The temperature the solver leaves in VO1 after giving up: the estimate, or for the
// pressure-temperature pair the given temperature it presets.
inline const char* start_temperature(const ExtremeSet& s) {
  return s.K == 4 ? s.VI2 : s.VO1;
}

// The lines of standard output or of the printer, split at the line ends (CR LF; the page
// sequence CR LF FF BS SP CR leaves FF BS SP CR at the start of the next line).
inline std::vector<std::string> lines(std::string_view bytes) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", from)) {
    out.emplace_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  out.emplace_back(bytes.substr(from));
  return out;
}

// How often needle occurs in text.
inline std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// A printed field without its leading blanks.
inline std::string trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(field.substr(first));
}

}  // namespace faults
