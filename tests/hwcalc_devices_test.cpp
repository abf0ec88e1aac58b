// The calculator's devices: its device names (those of its DOS origin), its printer from the
// setting HWCALC_PRINTER or hwcalc.prn, and the report of a printer that cannot be opened, in the
// calculator's words. The names and texts are those the calculator has always printed and read;
// the faults test pins the same report from the built program.

#include <gtest/gtest.h>
#include <recordio/recordio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "devices.h"
#include "run.h"

namespace {

using recordio::DeviceName;

TEST(CalculatorDevices, BaseNameInAnyCase) {
  const struct {
    const char* name;
    DeviceName device;
  } cases[] = {
      {"CON", DeviceName::standard_output},
      {"con", DeviceName::standard_output},
      {"USER", DeviceName::standard_output},
      {"User.txt", DeviceName::standard_output},
      {"ERR", DeviceName::standard_error},
      {"err.log", DeviceName::standard_error},
      {"LINE", DeviceName::serial_line},
      {"line.dat", DeviceName::serial_line},
      {"LPT1", DeviceName::printer},
      {"lpt1", DeviceName::printer},
      {"Lpt1.Prn", DeviceName::printer},
      {"LPT1.", DeviceName::printer},
      {"PRN", DeviceName::printer},
      {"prn.out", DeviceName::printer},
      // Only the text before the last "." counts, and all of it.
      {"LPT1.TXT.BAK", DeviceName::none},
      {"LPT2", DeviceName::none},
      {"LPT", DeviceName::none},
      {"CONSOLE", DeviceName::none},
      {".LPT1", DeviceName::none},
      {"dir/LPT1", DeviceName::none},
      {"", DeviceName::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hwcalc::device_for_name(c.name), c.device);
  }
}

class ScopedSetting {
 public:
  explicit ScopedSetting(const char* value) {
    if (const char* old = std::getenv("HWCALC_PRINTER")) saved_ = old;
    if (value) {
      ::setenv("HWCALC_PRINTER", value, 1);
    } else {
      ::unsetenv("HWCALC_PRINTER");
    }
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;
  ~ScopedSetting() {
    if (saved_) {
      ::setenv("HWCALC_PRINTER", saved_->c_str(), 1);
    } else {
      ::unsetenv("HWCALC_PRINTER");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(CalculatorDevices, PrinterPathFromTheSetting) {
  const struct {
    const char* setting;
    const char* path;
  } cases[] = {
      {"/var/spool/lp/listing.prn", "/var/spool/lp/listing.prn"},
      {"/dev/usb/lp0", "/dev/usb/lp0"},
      {nullptr, "hwcalc.prn"},
      {"", "hwcalc.prn"},  // an empty setting counts as none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    const ScopedSetting setting(c.setting);
    const recordio::Environment env = hwcalc::with_devices(recordio::standard_environment());
    EXPECT_EQ(env.printer_path, c.path);
    EXPECT_EQ(env.line_path, "/dev/ttyS0");
  }
}

// Paths and devices of the caller's own are kept: a test's printer file, memory streams.
TEST(CalculatorDevices, KeepsTheCallersPrinter) {
  const ScopedSetting setting("/from/the/setting.prn");
  recordio::Environment given = recordio::standard_environment();
  given.printer_path = "/given/printer.prn";
  given.line_path = "/given/line";
  const recordio::Environment env = hwcalc::with_devices(given);
  EXPECT_EQ(env.printer_path, "/given/printer.prn");
  EXPECT_EQ(env.line_path, "/given/line");

  recordio::MemoryStreams io;
  const recordio::Environment memory = hwcalc::with_devices(recordio::memory_environment(io));
  EXPECT_EQ(memory.printer_path, "");
  EXPECT_NE(memory.printer, nullptr);
}

// A whole run in-process whose printer cannot be opened: the report names the printer's path and
// says where the calculator takes it from; nothing else is written.
TEST(CalculatorDevices, UnusablePrinterReportedInTheCalculatorsWords) {
  char dir_template[] = "/tmp/hwcalc_devices_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir(dir_template);
  const std::string path = (dir / "missing" / "hwcalc.prn").string();
  recordio::MemoryStreams io;
  io.input = "1\n";
  recordio::Environment env = recordio::memory_environment(io);
  env.printer = nullptr;
  env.printer_path = path;
  EXPECT_EQ(hwcalc::run(env), 1);
  EXPECT_EQ(io.output, "");
  EXPECT_EQ(io.error,
            "\r\nrun-time error F6415: OPEN(LPT1)\r\n- cannot open the printer " + path +
                " for appending: No such file or directory (the printer is the file or device named"
                " by the setting HWCALC_PRINTER, or hwcalc.prn in the working directory when it is"
                " not set)\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
