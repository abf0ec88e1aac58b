// NEWTON: the Newton core on the program-wide SOLVST with the free energy, the starting-estimate
// step of ZEPES1 and the console report.
#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>

#include "legacy_records.h"
#include "legacy_reports.h"
#include "solver/newton_core.h"

// One call is one start or step: the arguments and SOLVST go into local records, the core works on
// those, and the results are written back only after it returns.
void NEWTON(const std::int32_t& MODE, const double& VI1, const double& VI2, double& VO1,
            double& VO2, double& Z, double& Z1, double& Z2, double& Z11, double& Z12, double& Z22,
            std::int32_t& L, std::int32_t& MORE) {
  const std::int32_t mode = MODE;
  // Read once, so a change of the setting on another thread cannot mix two values within this
  // call.
  const double tcw = hwprops::legacy::liquid_critical_temperature();
  hwprops::NewtonVariables n{VI1, VI2, VO1, VO2, {Z, Z1, Z2, Z11, Z12, Z22}, L, MORE};
  hwprops::SolverRecord record = hwprops::legacy::to_core(SOLVST);
  const auto estimate = [tcw](hwprops::SolverRecord& s, double vi1, double vi2, std::int32_t l) {
    hwprops::legacy::estimate_step(s, vi1, vi2, l, tcw);
  };
  hwprops::newton(mode, record, n, hwprops::free_energy, estimate,
                  hwprops::legacy::write_no_convergence);
  // Needed after every call, as the next one rebuilds its record from SOLVST and would otherwise
  // step from the old iterate.
  hwprops::legacy::from_core(record, SOLVST);
  VO1 = n.VO1;
  VO2 = n.VO2;
  Z = n.z.Z;
  Z1 = n.z.Z1;
  Z2 = n.z.Z2;
  Z11 = n.z.Z11;
  Z12 = n.z.Z12;
  Z22 = n.z.Z22;
  L = n.L;
  MORE = n.MORE;
}
