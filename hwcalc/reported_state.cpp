// The state properties the program reports, from the given values and the solved state.
#include "reported_state.h"

#include <hwprops/legacy.h>

namespace hwcalc {

hwprops::StateProperties calculator_state(std::int32_t K, double X1, double X2, double t, double v,
                                          const hwprops::FreeEnergy& z) noexcept {
  const double T = t + NUMCON.TZERO;
  hwprops::StateProperties s{};
  s.T = t;
  s.V = v;
  s.S = -z.Z1;
  s.P = -z.Z2;
  s.A = z.Z;
  switch (K) {
    case 1:  // P, U
      s.U = X2;
      s.H = X1 * v + X2;
      break;
    case 2:  // P, S
      s.U = z.Z - T * z.Z1;
      s.H = X1 * v + s.U;
      break;
    case 3:  // H, P
      s.U = X1 - X2 * v;
      s.H = X1;
      break;
    case 4:  // P, T: the given temperature forms U
      s.U = z.Z - (X2 + NUMCON.TZERO) * z.Z1;
      s.H = X1 * v + s.U;
      break;
    case 5:  // P, V
      s.U = z.Z - T * z.Z1;
      s.H = X1 * X2 + s.U;
      break;
    case 6:  // H, V
      s.U = X1 + z.Z2 * X2;
      s.H = X1;
      break;
    case 7:  // U, V
      s.U = X1;
      s.H = X1 - z.Z2 * X2;
      break;
    default:
      // The calculator stops before solving a selection outside 1 to 7; should one arrive, the
      // state is reported as the free energy gives it, without given values.
      s.U = s.A + T * s.S;
      s.H = s.U + s.P * v;
      break;
  }
  return s;
}

}  // namespace hwcalc
