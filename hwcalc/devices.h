// The calculator's devices: the file names that are devices (those of its DOS origin), where its
// printer is (the setting HWCALC_PRINTER, or hwcalc.prn), and its serial line.
#pragma once

#include <recordio/runtime.h>

#include <string>
#include <string_view>

namespace hwcalc {

// The device a file name designates: by its base name (the text before the last ".", if any),
// in any letter case, CON or USER (standard output), ERR (standard error), LINE (the serial line),
// LPT1 or PRN (the printer); none for an ordinary file.
// device_for_name("lpt1.txt") -> DeviceName::printer; device_for_name("LPT1.TXT.BAK") -> none.
recordio::DeviceName device_for_name(std::string_view file_name);

// The printer's path: the setting HWCALC_PRINTER (the environment variable), or the file
// hwcalc.prn in the working directory when it is unset or empty.
std::string printer_path_from_setting();

// The serial line's device.
inline constexpr const char* kSerialLine = "/dev/ttyS0";

// What the printer's open report says of where the printer comes from.
inline constexpr const char* kPrinterOrigin =
    "the printer is the file or device named by the setting HWCALC_PRINTER, or hwcalc.prn in the"
    " working directory when it is not set";

// env with the calculator's devices: its device names and the printer's origin; the printer at
// printer_path_from_setting() and the serial line at kSerialLine unless env has those devices or
// paths of its own (memory streams, or a test's path).
recordio::Environment with_devices(recordio::Environment env);

}  // namespace hwcalc
