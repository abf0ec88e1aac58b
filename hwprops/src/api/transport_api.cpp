// Transport properties of the API's states: the releases' formulas fed with the state's own
// equation of state.
#include <hwprops/free_energy.h>
#include <hwprops/transport.h>

#include <cmath>
#include <limits>

#include "api/registry.h"
#include "common/constants.h"
#include "transport/transport.h"

namespace hwprops {
namespace {

namespace tf = transport_formulas;


Transport no_transport(TransportStatus status) noexcept {
  return Transport{status, kNaN, kNaN, kNaN, kNaN, kNaN, false, false, false};
}

using api_detail::EquationEntry;
using api_detail::TransportBasis;

// Whether the releases' formulas are fed with the equation that defines them.
bool releases_definition(const EquationEntry& e) noexcept {
  return e.transport == TransportBasis::releases;
}

Transport from_formulas(const tf::Transport& t, const EquationEntry& e) noexcept {
  return Transport{TransportStatus::ok,
                   t.viscosity,
                   t.thermal_conductivity,
                   t.kinematic_viscosity,
                   t.thermal_diffusivity,
                   t.prandtl,
                   t.viscosity_in_range,
                   t.conductivity_in_range,
                   releases_definition(e)};
}

Transport phase_transport(double t, double v, const EquationEntry& e) noexcept {
  return from_formulas(tf::transport_with(t, v, e.free_energy), e);
}

}  // namespace

Transport transport(const State& s) {
  const EquationEntry* e = api_detail::registered(s.equation);
  const double t = s.temperature, v = s.volume;
  const double T = t + kKelvinOffset;
  if (e == nullptr || !std::isfinite(t) || !std::isfinite(v) || !(v > 0.0) || !(T > 0.0)) {
    return no_transport(TransportStatus::no_state);
  }
  if (e->transport == TransportBasis::none) return no_transport(TransportStatus::no_formulas);
  if (s.unstable) return no_transport(TransportStatus::unstable);
  // A mixture: its cp is infinite (a single phase's never is), or a state without derivatives
  // (NaN) that has a temperature, pressure and volume.
  if (std::isinf(s.cp) || std::isnan(s.cp) || std::isnan(s.cv) || std::isnan(s.dp_dv_at_t)) {
    return no_transport(TransportStatus::mixture);
  }
  if (!(s.dp_dv_at_t < 0.0)) return no_transport(TransportStatus::unstable);
  // The state already holds its equation's cp, cv and (dP/dv)_T at (t, v): only the reference
  // compressibility costs an evaluation. (d rho/d p)_T = (-1/v^2) / (dP/dv)_T, the same
  // arrangement as the formulas' own 1/(v^2 Z22) with dP/dv = -Z22, so a state of at(t, v) gives
  // transport_with(t, v, ...) to the last bit.
  const FreeEnergy zr = e->free_energy(tf::kTReference - kKelvinOffset, v);
  const tf::CriticalInputs c{1.0 / (v * v * -s.dp_dv_at_t), 1.0 / (v * v * zr.Z22), s.cp, s.cv};
  const tf::ViscosityConductivity mk = tf::viscosity_and_conductivity(T, 1.0 / v, c);
  Transport r{};
  r.status = TransportStatus::ok;
  r.viscosity = mk.viscosity;
  r.thermal_conductivity = mk.thermal_conductivity;
  r.kinematic_viscosity = mk.viscosity * v;
  r.thermal_diffusivity = mk.thermal_conductivity * v / c.cp;
  r.prandtl = mk.viscosity * c.cp / mk.thermal_conductivity;
  r.viscosity_in_range = tf::viscosity_in_range(T, s.pressure);
  r.conductivity_in_range = tf::conductivity_in_range(T, s.pressure);
  r.releases_definition = releases_definition(*e);
  return r;
}

TwoPhaseTransport transport(const Saturation& sat, Equation equation) {
  const EquationEntry* e = api_detail::registered(equation);
  if (e == nullptr || sat.status != SaturationStatus::ok) {
    return {no_transport(TransportStatus::no_state), no_transport(TransportStatus::no_state)};
  }
  if (e->transport == TransportBasis::none) {
    return {no_transport(TransportStatus::no_formulas), no_transport(TransportStatus::no_formulas)};
  }
  return {phase_transport(sat.t, sat.v_liquid, *e), phase_transport(sat.t, sat.v_vapour, *e)};
}

double surface_tension(double t) {
  // Below the release's range (a supercooled liquid) the equation is still evaluated, with the
  // flag saying so; above the critical point there is no interface.
  if (!(t <= kSurfaceTensionMaxTemperature)) return kNaN;
  return tf::surface_tension(t + kKelvinOffset);
}

bool surface_tension_in_range(double t) {
  return tf::surface_tension_in_range(t + kKelvinOffset);
}

}  // namespace hwprops
