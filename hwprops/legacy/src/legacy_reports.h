// The console reports of the legacy pair routines and the Newton driver, written through the
// record writer on standard output.
#pragma once

#include "check/checked_solve.h"
#include "solver/newton_core.h"

namespace hwprops::legacy {

// An empty record, then one record per line, each with ten leading columns (a blank carriage
// control and nine printed blanks), then an empty record. The count is I5, VI1 and VI2 are
// F14.4, VO1, VO2, TNEW and VNEW are F14.6. Example: {1001, 4196985.38917, ..., VNEW = 0.05}
// prints the lines
//   "         NO CONVERGENCE AFTER  1001 ITERATIONS"
//   "         VI1 =  4196985.3892"
//   ...
//   "         VNEW=       .050000"
void write_no_convergence(const NoConvergenceReport& report);

// In the layout of the no-convergence report:
//   ""
//   "         NO VALID STATE FOUND"
//   "         CAUSE: UNSTABLE STATE"
//   "         VI1 =    99999.9999"   (F14.4; VI2 likewise; VO1, VO2, TNEW, VNEW F14.6)
//   ...
//   ""
// TNEW and VNEW show the state the first solve ended on (its result, or its last step point if
// it gave up).
void write_no_valid_state(const NoValidStateReport& report);

}  // namespace hwprops::legacy
