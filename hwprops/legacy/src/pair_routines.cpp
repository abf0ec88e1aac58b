// The seven pair routines: the checked solve of a row of the pair table on the program-wide
// SOLVST, with the free energy, the starting-estimate step of ZEPES1 and the console reports.
#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>

#include <array>
#include <cstddef>

#include "check/checked_solve.h"
#include "legacy_records.h"
#include "legacy_reports.h"
#include "solver/pairs.h"

namespace hwprops::legacy {
namespace {

// The arguments copied in, the checked solve run, the results written last.
template <std::size_t Row>
void solve_on_solvst(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z,
                     double& Z1, double& Z2, double& Z11, double& Z12, double& Z22,
                     std::int32_t& L) {
  const double tcw = liquid_critical_temperature();
  SolveLinks links;
  links.liquid_tcw = tcw;
  links.evaluate = free_energy;
  links.estimate = [tcw](SolverRecord& s, double vi1, double vi2, std::int32_t l) {
    estimate_step(s, vi1, vi2, l, tcw);
  };
  links.report = write_no_convergence;
  links.report_no_valid_state = write_no_valid_state;
  NewtonVariables n{VI1, VI2, VO1, VO2, {Z, Z1, Z2, Z11, Z12, Z22}, L, 0};
  SolverRecord record = to_core(SOLVST);
  solve_pair_checked(kPairs[Row], record, n, links);
  from_core(record, SOLVST);
  VO1 = n.VO1;
  VO2 = n.VO2;
  Z = n.z.Z;
  Z1 = n.z.Z1;
  Z2 = n.z.Z2;
  Z11 = n.z.Z11;
  Z12 = n.z.Z12;
  Z22 = n.z.Z22;
  L = n.L;
}

}  // namespace
}  // namespace hwprops::legacy

// Each routine is the row of its selector in the pair table.
#define HWPROPS_PAIR_ROUTINE_DEFINITION(name, row)                                                 \
  void name(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1, \
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {                  \
    hwprops::legacy::solve_on_solvst<row>(VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);        \
  }
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPPU1, 0)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPPS1, 1)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPHP1, 2)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPPT1, 3)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPPV1, 4)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPHV1, 5)
HWPROPS_PAIR_ROUTINE_DEFINITION(ZEPUV1, 6)
#undef HWPROPS_PAIR_ROUTINE_DEFINITION

namespace hwprops::legacy {
namespace {

constexpr std::array<PairRoutine, 7> kRoutines{&ZEPPU1, &ZEPPS1, &ZEPHP1, &ZEPPT1,
                                               &ZEPPV1, &ZEPHV1, &ZEPUV1};

const std::array<PairRoutineEntry, 7>& routine_table() {
  static const std::array<PairRoutineEntry, 7> table = [] {
    std::array<PairRoutineEntry, 7> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
      t[i] = {kPairs[i].name, kRoutines[i], kPairs[i].ipair};
    return t;
  }();
  return table;
}

}  // namespace

const PairRoutineEntry* pair_routine(std::int32_t selector) noexcept {
  if (selector < 1 || selector > 7) return nullptr;
  return &routine_table()[static_cast<std::size_t>(selector - 1)];
}

}  // namespace hwprops::legacy
