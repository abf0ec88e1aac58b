// Where the transport releases hold: the stable fluid region, bounded below by the melting
// curves of the ices and the sublimation curve, and above by each release's T and p limits.
#include "common/constants.h"
#include "../iapws2017/iapws2017.h"
#include "transport.h"

namespace hwprops::transport_formulas {

bool stable_fluid(double T, double p) noexcept {
  if (!(T > 0.0) || !(p > 0.0)) return false;
  // The ice curves of the 2017 release: the stable fluid is what is not solid there, including
  // the vapour below the triple point up to the sublimation pressure.
  return !iapws2017::in_solid_region(T - kKelvinOffset, p);
}

bool viscosity_in_range(double T, double p) noexcept {
  const bool below =
      (T <= 775.0 && p <= 100e6) || (T <= 473.0 && p <= 200e6) || (T <= 373.0 && p <= 960e6);
  return below && stable_fluid(T, p);
}

bool conductivity_in_range(double T, double p) noexcept {
  return T <= 825.0 && p <= 250e6 && stable_fluid(T, p);
}

}  // namespace hwprops::transport_formulas
