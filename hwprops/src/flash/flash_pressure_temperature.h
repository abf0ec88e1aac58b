// The flash of the pressure-temperature pair: the side by the saturation pressure, a start from
// the tables, the volume on the side. See flash.h.
#pragma once

#include <cmath>

#include "common/constants.h"
#include "flash_impl.h"
#include "flash_job.h"
#include "isobar_table.h"

namespace hwprops::flash::detail {

// ---------------------------------------------------------------------------------------------
// Pressure and temperature.
template <EquationOfState E>
Outcome flash_pressure_temperature(Job<E>& job) {
  const double p = job.x1;
  const double t = job.x2;
  const CriticalPoint cp = E::critical_point();
  bool multiple = false;
  Side side = Side::supercritical;
  if (t < cp.t) {
    const auto s = SatTable<E>::instance().at(t);
    const double lnp = std::log(p);
    using T = SatTable<E>;
    if (s.ok && lnp > s.f[T::kLnP] + s.dev[T::kLnP]) {
      side = Side::liquid;
    } else if (s.ok && lnp < s.f[T::kLnP] - s.dev[T::kLnP]) {
      side = Side::vapour;
    } else {
      SaturatedStates sat{};
      if (!exact_saturation_at_t(job.work, t, sat)) {
        return no_state(Kind::no_convergence, "no saturated states at the given temperature");
      }
      // On the line itself (to the resolution of the saturation pressure, kOnTheLine) both
      // saturated phases and every mixture of them have the given pressure and temperature: the
      // liquid is returned, and the flag says so.
      constexpr double kOnTheLine = 1e-9;
      multiple = std::fabs(p - sat.p) <= kOnTheLine * sat.p;
      side = p >= sat.p || multiple ? Side::liquid : Side::vapour;
    }
    if (job.phase == Phase::liquid) side = Side::liquid;
    if (job.phase == Phase::vapour) side = Side::vapour;
  }
  const char* side_name = side == Side::liquid   ? "liquid"
                          : side == Side::vapour ? "vapour"
                                                 : "supercritical";
  job.work.note(text("the %s volume on the isotherm", side_name));
  // A start the Newton polish settles in a few steps: above the critical pressure the isobar
  // table's volume. Below it, from the saturated state of the side at t (or, hotter than the
  // critical point, the table's lowest isobar) toward the state: a liquid's ln v nearly linear in
  // p up to the table's lowest isobar, a vapour's or gas's volume the ideal gas's corrected by a
  // term in proportion to the pressure (a second virial coefficient's). Only where the state of
  // the side is the stable one (the liquid above the saturation pressure, the vapour below it, by
  // the table's margin): a forced phase's check also passes the stable state of the other phase,
  // which the search on the side would not return. There a state the check accepts is the one the
  // search on the side finds, since a pressure and temperature have one stable state; any other
  // outcome leaves it to that search.
  using T = SatTable<E>;
  const IsobarTable<E>& isobars = IsobarTable<E>::instance();
  const double p0 = isobars.min_pressure();
  const double ideal = E::gas_constant() * kelvin(t) / p;
  double v_start = kNaN;
  if (side != Side::vapour && p >= p0) {
    const auto g = isobars.volume(t, p);
    if (g.ok) v_start = g.v;
  } else if (side == Side::liquid) {
    const auto s = T::instance().at(t);
    const auto g = isobars.volume(t, p0);
    const double p_s = std::exp(s.f[T::kLnP]);
    if (s.ok && g.ok && std::log(p) > s.f[T::kLnP] + s.dev[T::kLnP]) {
      const double ln_vl = std::log(s.f[T::kVl]);
      v_start = std::exp(ln_vl + (std::log(g.v) - ln_vl) * ((p - p_s) / (p0 - p_s)));
    }
  } else if (side == Side::vapour) {
    const auto s = T::instance().at(t);
    const double p_s = std::exp(s.f[T::kLnP]);
    if (s.ok && std::log(p) < s.f[T::kLnP] - s.dev[T::kLnP]) {
      const double z_s = p_s * s.f[T::kVv] / (E::gas_constant() * kelvin(t));
      v_start = ideal * (1.0 + (z_s - 1.0) * (p / p_s));
    }
  } else {
    const auto g = isobars.volume(t, p0);
    if (g.ok) {
      const double z0 = p0 * g.v / (E::gas_constant() * kelvin(t));
      v_start = ideal * (1.0 + (z0 - 1.0) * (p / p0));
    }
  }
  // The polish stops once the pressure meets its tolerance, which near the critical point, where
  // the fluid is very compressible, leaves the volume less settled than the search on the side
  // does (to kSettledLnV in ln v): a state whose remaining Newton step in ln v is larger is left
  // to that search.
  constexpr double kSettledLnV = 1e-11;
  if (v_start > 0.0 && std::isfinite(v_start)) {
    Accepted<E> a = accept_valid_only(job, t, v_start, job.demand(), kDirectSteps);
    const Outcome& o = a.outcome;
    if (a.valid && std::fabs((-o.z.Z2 - p) / (o.z.Z22 * o.v)) <= kSettledLnV) {
      a.outcome.multiple_states = multiple;
      return a.outcome;
    }
  }
  const BranchVolume<E> b = volume_on_side(job.work, t, p, side, kNaN);
  if (!b.ok) {
    return no_state(Kind::no_convergence,
                    text("no %s state of the isotherm has the given pressure", side_name));
  }
  Accepted<E> a = accept(job, t, b.point.v, job.demand());
  if (!a.valid) {
    if (a.outcome.kind == Kind::out_of_range) return a.outcome;
    return no_state(Kind::no_convergence, text("the %s root did not check", side_name));
  }
  a.outcome.multiple_states = multiple;
  return a.outcome;
}

}  // namespace hwprops::flash::detail
