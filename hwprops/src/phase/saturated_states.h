// The record of two coexisting phases from their temperature, their volumes and the free energy
// at each: what every equation's saturation ends in once its volumes are found.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>

#include "common/constants.h"

namespace hwprops::detail {

// status ok, t, the volumes, s = -Z1, u = Z - T Z1, h = u + p v and the line's slope
// (s_vapour - s_liquid) / (v_vapour - v_liquid), at the critical point its limit -Z12 (dp/dT on
// the critical isochore). p as given, or where NaN the vapour's pressure at its volume: both are
// equal at the solution, but the liquid's is a small difference of large terms at low
// temperature, the vapour's nearly the ideal gas's. The slopes of each phase along the line are
// left as the record's defaults (saturation_slopes.h adds them).
inline SaturatedStates saturated_states(double t, double p, double v_liquid, double v_vapour,
                                        const FreeEnergy& zl, const FreeEnergy& zv) noexcept {
  const double T = t + kKelvinOffset;
  SaturatedStates s{};
  s.status = SaturationStatus::ok;
  s.t = t;
  s.p = std::isnan(p) ? -zv.Z2 : p;
  s.v_liquid = v_liquid;
  s.v_vapour = v_vapour;
  s.s_liquid = -zl.Z1;
  s.s_vapour = -zv.Z1;
  s.u_liquid = zl.Z - T * zl.Z1;
  s.u_vapour = zv.Z - T * zv.Z1;
  s.h_liquid = s.u_liquid + s.p * v_liquid;
  s.h_vapour = s.u_vapour + s.p * v_vapour;
  s.dpdt = v_vapour > v_liquid ? (s.s_vapour - s.s_liquid) / (v_vapour - v_liquid) : -zl.Z12;
  return s;
}

}  // namespace hwprops::detail
