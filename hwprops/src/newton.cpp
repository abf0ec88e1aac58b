// NEWTON: the Newton core on the global SOLVST with ZEPFE1, ZEPES1 and the console report.
#include <hwprops/estimates.h>
#include <hwprops/newton_core.h>
#include <hwprops/records.h>
#include <hwprops/solver.h>

#include "solver_links.h"

namespace hwprops::detail {

FreeEnergy zepfe1_values(double t, double v) {
  FreeEnergy z{};
  ZEPFE1(t, v, z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22);
  return z;
}

void zepes1_step(SolvstRecord& s, double VI1, double VI2, std::int32_t L) {
  ZEPES1(VI1, VI2, s.TNEW, s.VNEW, L);
}

}  // namespace hwprops::detail

void NEWTON(const std::int32_t& MODE, const double& VI1, const double& VI2, double& VO1,
            double& VO2, double& Z, double& Z1, double& Z2, double& Z11, double& Z12, double& Z22,
            std::int32_t& L, std::int32_t& MORE) {
  const std::int32_t mode = MODE;
  hwprops::NewtonVariables n{VI1, VI2, VO1, VO2, {Z, Z1, Z2, Z11, Z12, Z22}, L, MORE};
  hwprops::newton(mode, SOLVST, n, hwprops::detail::zepfe1_values, hwprops::detail::zepes1_step,
                  hwprops::write_no_convergence);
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
