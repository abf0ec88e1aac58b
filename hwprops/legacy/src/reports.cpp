// The legacy layer's two failure reports, on the console, through the record writer.
#include <recordio/recordio.h>

#include "legacy_reports.h"

namespace hwprops::legacy {
namespace {

// The seven value descriptors take their values by position: I5 the integer count, then six F
// fields. The raw string's own line breaks fall between items, never inside a quoted label.
inline constexpr recordio::Format kNoConvergence{
    R"f((/, 10X, "NO CONVERGENCE AFTER ", I5, " ITERATIONS", /, 10X, "VI1 =", F14.4, /, 10X,
"VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", F14.6, /, 10X,
"VNEW=", F14.6, /))f"};

inline constexpr recordio::Format kNoValidState{
    R"f((/, 10X, "NO VALID STATE FOUND", /, 10X, "CAUSE: ", A, /, 10X, "VI1 =", F14.4, /, 10X,
"VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", F14.6, /, 10X, "TNEW=", F14.6, /, 10X,
"VNEW=", F14.6, /))f"};

}  // namespace

void write_no_convergence(const NoConvergenceReport& report) {
  // The list order must follow the format: L first for I5, then the six reals, since the labels
  // are fixed text and a swap would print under the wrong name.
  recordio::write(
      recordio::console(), kNoConvergence,
      {report.L, report.VI1, report.VI2, report.VO1, report.VO2, report.TNEW, report.VNEW});
}

void write_no_valid_state(const NoValidStateReport& report) {
  // The cause comes first because A, the only text field, precedes the six numeric ones.
  recordio::write(
      recordio::console(), kNoValidState,
      {report.cause, report.VI1, report.VI2, report.VO1, report.VO2, report.TNEW, report.VNEW});
}

}  // namespace hwprops::legacy
