#include "devices.h"

#include <cstdlib>
#include <utility>

namespace hwcalc {

recordio::DeviceName device_for_name(std::string_view file_name) {
  using recordio::DeviceName;
  std::string base(file_name.substr(0, file_name.rfind('.')));
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (base == "CON" || base == "USER") return DeviceName::standard_output;
  if (base == "ERR") return DeviceName::standard_error;
  if (base == "LINE") return DeviceName::serial_line;
  if (base == "LPT1" || base == "PRN") return DeviceName::printer;
  return DeviceName::none;
}

std::string printer_path_from_setting() {
  // An empty setting counts as none, as an unset one does.
  const char* setting = std::getenv("HWCALC_PRINTER");
  return setting != nullptr && *setting != '\0' ? std::string(setting) : std::string("hwcalc.prn");
}

recordio::Environment with_devices(recordio::Environment env) {
  env.device_names = &device_for_name;
  env.printer_origin = kPrinterOrigin;
  // The setting is read when the run starts, as the program starts.
  if (!env.printer && env.printer_path.empty()) env.printer_path = printer_path_from_setting();
  if (!env.line && env.line_path.empty()) env.line_path = kSerialLine;
  return env;
}

}  // namespace hwcalc
