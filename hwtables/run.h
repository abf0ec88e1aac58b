// The batch driver of hwtables: reads input sets until end of input, solves each one, prints its
// Table 1 row at once and keeps it in the set table; at end of input prints Tables 2 to 6 and the
// closing block, then stops.
#pragma once

#include <recordio/recordio.h>

namespace hwtables {

// The program itself, on the units of the current run: the Table 1 header, the
// prompt-read-solve-print loop, the remaining pages, stop. Ends through recordio::stop() (status 0)
// or a run-time error report of the reader (status 1); never returns normally.
void body();

// One whole run of the program over the streams of env; returns the exit status (0 after the stop
// text, 1 after a run-time error report). Example: run(recordio::standard_environment()) is the
// program.
int run(const recordio::Environment& env);

}  // namespace hwtables
