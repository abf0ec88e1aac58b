// Transport properties as the releases define them: with the IAPWS-2017 equation of state.
#include "../iapws2017/iapws2017.h"
#include "transport.h"
#include "transport_internal.h"

namespace hwprops::transport_formulas {

Transport transport_2017(double t, double v) noexcept {
  return transport_from(t, v, iapws2017::free_energy, Basis::iapws2017);
}

}  // namespace hwprops::transport_formulas
