// The interactive calculator: up to fifty passes of menu, three prompts and reads, one solve and
// one result listing on the printer.
#pragma once

#include <recordio/recordio.h>

namespace hwcalc {

// The whole program over the current run's units: sets the calculator's liquid-correlation
// temperature, opens the printer (unit 3 on "LPT1"), runs the passes and ends through the stop
// routine (or a run-time error report of the reader or a unit). Never returns normally.
void body();

// Runs body() over the devices of `env`, with the calculator's devices added (with_devices() in
// devices.h: its device names, its printer and serial line), and returns the exit status: 0 after
// the stop routine, 1 after a run-time error report.
int run(const recordio::Environment& env);

}  // namespace hwcalc
