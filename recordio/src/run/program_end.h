// Which run is current, and how a program ends. Private to recordio.
//
// A run is current on the thread that called run_program() for as long as the body runs: its
// statements, stop and failures all happen on that thread, so each thread may run a program of
// its own at the same time (tests and fuzzers run whole programs in-process). Outside any run the
// process's own runtime serves, which is one for the whole process and meant for one thread at a
// time, as the process has one standard output.
#pragma once

#include "run/unit_table.h"

namespace recordio {

// The run made current by run_program() on this thread, or the process's own outside any run.
Runtime& current_runtime();

// Ends the program with status: unwinds to run_program(), or exits the process outside a run.
[[noreturn]] void end_program(int status);

}  // namespace recordio
