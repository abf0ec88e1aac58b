// Thermodynamic relations: the state properties and the derivative set of a solved state, from its
// temperature, volume and the six free-energy values. Every quantity keeps its evaluation order
// and arrangement, because both programs print them to the last digit.
#include <hwprops/relations.h>

#include <cmath>

#include "eos/relations_body.h"
#include "numbers.h"

namespace hwprops {

Relations relations(double t, double v, const FreeEnergy& z) noexcept {
  Relations r{};
  StateProperties& s = r.state;
  Derivatives& d = r.derivatives;
  detail::evaluate(
      t, v, z, {s.T,      s.P,      s.V,      s.A,      s.S,      s.U,      s.H,      d.DVDHCP,
                d.DVDPCH, d.DPDTCV, d.DPDVCT, d.DPDVCS, d.DSDTCV, d.DSDPCT, d.DSDPCV, d.DSDVCP,
                d.DHDTCP, d.DHDVCT, d.DHDPCV, d.DTDPCH, d.ACVEL,  d.CP,     d.CV,     d.ISENEX});
  return r;
}

}  // namespace hwprops
