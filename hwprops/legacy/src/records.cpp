// The legacy records: the program-wide solver record, zero at program start, and NUMCON checked
// against the core's named numbers.
#include <hwprops/legacy.h>

#include "estimates/estimates.h"
#include "legacy_records.h"
#include "numbers.h"

SolvstRecord SOLVST{};

namespace hwprops::legacy {
namespace {

constexpr bool same_numbers(const NumconRecord& a, const Numbers& b) {
  return a.ZERO == b.ZERO && a.ONE == b.ONE && a.TWO == b.TWO && a.THREE == b.THREE &&
         a.FOUR == b.FOUR && a.FIVE == b.FIVE && a.SIX == b.SIX && a.SEVEN == b.SEVEN &&
         a.EIGHT == b.EIGHT && a.NINE == b.NINE && a.E2 == b.E2 && a.E3 == b.E3 && a.E4 == b.E4 &&
         a.E5 == b.E5 && a.E6 == b.E6 && a.EM2 == b.EM2 && a.EM3 == b.EM3 && a.EM4 == b.EM4 &&
         a.EM5 == b.EM5 && a.EM6 == b.EM6 && a.TENTH == b.TENTH && a.TEN == b.TEN &&
         a.TZERO == b.TZERO && a.PI == b.PI && a.GRAV == b.GRAV && a.TOLPC == b.TOLPC;
}
static_assert(same_numbers(NUMCON, kNumbers), "NUMCON and the core's numbers differ");
static_assert(sizeof(SolvstRecord) == sizeof(SolverRecord));

}  // namespace

void estimate_step(SolverRecord& s, double /*VI1*/, double /*VI2*/, std::int32_t L,
                   double tcw) noexcept {
  const double t = s.TNEW;
  const double v = starting_volume(s.PGIVEN, t, L, tcw);
  s.TOLD = t;
  s.VNEW = v;
}

}  // namespace hwprops::legacy
