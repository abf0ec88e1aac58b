// Surface tension of the saturated liquid, IAPWS R5-85(1994).
#include <cmath>

#include "transport.h"

namespace hwprops::transport_formulas {
namespace {

// sigma = B tau^mu (1 + b tau), tau = 1 - T/Tc. Tc is the 1992 critical temperature of heavy
// water, the same number as the 2017 equation's.
inline constexpr double kTc = 643.847;  // K
inline constexpr double kB = 238.0e-3;  // N/m
inline constexpr double kSmallB = -0.639;
inline constexpr double kMu = 1.25;

// The release tabulates from 3.8 deg C.
inline constexpr double kTLow = 276.95;  // K

}  // namespace

double surface_tension(double T) noexcept {
  const double tau = 1.0 - T / kTc;
  // Above Tc there is no interface: tau^1.25 of a negative tau is NaN already; NaN stays NaN.
  return kB * std::pow(tau, kMu) * (1.0 + kSmallB * tau);
}

bool surface_tension_in_range(double T) noexcept {
  return T >= kTLow && T <= kTc;
}

}  // namespace hwprops::transport_formulas
