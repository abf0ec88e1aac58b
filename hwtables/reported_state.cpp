// The state properties the program reports, from the given values and the solved state.
#include "reported_state.h"

#include <hwprops/legacy.h>

namespace hwtables {

hwprops::StateProperties tables_state(std::int32_t K, double X1, double X2, double t, double v,
                                      const hwprops::FreeEnergy& z) noexcept {
  const double T = t + NUMCON.TZERO;
  hwprops::StateProperties s{};
  s.T = t;
  s.A = z.Z;
  switch (K) {
    case 1:  // P, U
      s.P = X1;
      s.V = v;
      s.S = -z.Z1;
      s.U = X2;
      s.H = X1 * v + X2;
      break;
    case 2:  // P, S
      s.P = X1;
      s.V = v;
      s.S = X2;
      s.U = T * X2 + z.Z;
      s.H = X1 * v + s.U;
      break;
    case 3:  // H, P
      s.P = X2;
      s.V = v;
      s.S = -z.Z1;
      s.U = X1 - X2 * v;
      s.H = X1;
      break;
    case 4:  // P, T: the given temperature, not the solved one, forms U
      s.P = X1;
      s.V = v;
      s.S = -z.Z1;
      s.U = (X2 + NUMCON.TZERO) * s.S + z.Z;
      s.H = X1 * v + s.U;
      break;
    case 5:  // P, V
      s.P = X1;
      s.V = X2;
      s.S = -z.Z1;
      s.U = T * s.S + z.Z;
      s.H = X1 * X2 + s.U;
      break;
    case 6:  // H, V
      s.P = -z.Z2;
      s.V = X2;
      s.S = -z.Z1;
      s.U = T * s.S + z.Z;
      s.H = X1;
      break;
    default:  // U, V: the table program sends every selector outside 1 to 6 to this pair
      s.P = -z.Z2;
      s.V = X2;
      s.S = -z.Z1;
      s.U = X1;
      s.H = -z.Z2 * X2 + s.U;
      break;
  }
  return s;
}

}  // namespace hwtables
