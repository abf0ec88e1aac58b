// Transport properties of heavy water after the state: viscosity (IAPWS R17-20), thermal
// conductivity (IAPWS R18-21), each with its critical enhancement, and the surface tension of the
// saturated liquid (IAPWS R5-85(1994)).
//
// A separate call, so that solve() and at() cost nothing more for a caller who needs no
// transport. Units: Pa s, W/(m K), m2/s, N/m; temperature in deg C as everywhere in the library.
//
//   hwprops::Result r = hwprops::solve(hwprops::Pair::pressure_temperature, 1.0e5, 25.0);
//   hwprops::Transport tr = hwprops::transport(r.state);
//   if (tr.status == hwprops::TransportStatus::ok) use(tr.viscosity, tr.thermal_conductivity);
//
// Which equation. The releases define their critical enhancements with the IAPWS-2017 equation of
// state: only for a state of that equation are the values the releases' (releases_definition).
// For a state of the library's own equation the same formulas are evaluated at that equation's
// density and derivatives. At one (T, rho) the two equations give the same viscosity and
// conductivity where the enhancements vanish (25 deg C, 0.9e-3 m3/kg: identical; the Prandtl
// number differs by 1.2 % through cp); elsewhere they differ through the enhancements, which
// follow each equation's cp, cv and compressibility: the conductivity by up to about 1e-3 away
// from the critical point (8e-4 in the liquid at 200 deg C), by 4 % at 380 deg C and
// 0.0028 m3/kg, by 17 % at 372 deg C.
#pragma once

#include <hwprops/export.h>

#include <hwprops/api.h>
#include <hwprops/equation.h>

#include <cstdint>

namespace hwprops {

enum class TransportStatus : std::int32_t {
  ok = 0,        // a single-phase state: every value given (the range flags say where it holds)
  no_state = 1,  // an undefined state (NaN, T <= 0 K, v <= 0) or an unknown equation
  unstable = 2,  // not a state of the fluid: State::unstable, or (dP/dv)_T >= 0
  mixture = 3,   // a two-phase mixture, which has no transport properties of its own: give its
                 // saturated states to transport(Saturation, Equation)
  no_formulas = 4,  // a state of an equation that has no transport formulas yet (ordinary water)
};

// Every number is NaN and every flag false unless status is ok.
struct Transport {
  TransportStatus status;
  double viscosity;             // Pa s, with the critical enhancement
  double thermal_conductivity;  // W/(m K), with the critical enhancement
  double kinematic_viscosity;   // m2/s, viscosity / density
  double thermal_diffusivity;   // m2/s, thermal_conductivity / (density cp)
  double prandtl;               // viscosity cp / thermal_conductivity
  // Within the release's range of validity at the state's temperature and pressure: the stable
  // fluid (not an ice phase, as the IAPWS-2017 melting and sublimation curves bound it) and
  //   viscosity: T <= 775 K up to 100 MPa, <= 473 K up to 200 MPa, <= 373 K up to 960 MPa;
  //   conductivity: T <= 825 K up to 250 MPa.
  // Outside, the values are the formulas' extrapolation.
  bool viscosity_in_range;
  bool conductivity_in_range;
  // True only for a state of the IAPWS-2017 equation: the values are the releases' own.
  bool releases_definition;
};

// The transport properties of a state as solve() and at() return it (either equation, the one
// its equation field names). Reads the state's temperature, volume, pressure, cp, cv, dp_dv_at_t,
// unstable flag and equation, and evaluates that equation's free energy once more, at the
// enhancements' reference temperature 1.5 x 643.847 K and the same density. A metastable state
// (superheated liquid, subcooled vapour) has its values. Never throws.
//   transport(at(25, 0.0009)) -> viscosity 1.091241778e-3 Pa s, thermal_conductivity
//       0.6050669111 W/(m K), prandtl 7.578448729, both in range, releases_definition false
HWPROPS_API Transport transport(const State& s);

// A two-phase mixture's saturated liquid and vapour, each with its own values.
struct TwoPhaseTransport {
  Transport liquid;
  Transport vapour;
};

// The transport properties of the saturated liquid (sat.t, sat.v_liquid) and vapour (sat.t,
// sat.v_vapour) of the given equation's saturation (a Result's saturation for status two_phase,
// or saturation_at_temperature / saturation_at_pressure). Both no_state unless sat.status is ok.
// At the critical point both phases are the critical state, where the enhancements diverge: the
// values there are the formulas' limits (infinite or NaN). Never throws.
HWPROPS_API TwoPhaseTransport transport(const Saturation& sat, Equation equation = Equation::library);

// ---- Surface tension of the saturated liquid, IAPWS R5-85(1994) ----

// Its range: from the release's first tabulated temperature, 3.8 deg C (276.95 K, just below the
// triple point), to the critical temperature 370.697 deg C (643.847 K), where it is 0.
inline constexpr double kSurfaceTensionMinTemperature = 3.8;      // deg C
inline constexpr double kSurfaceTensionMaxTemperature = 370.697;  // deg C

// sigma in N/m at t (deg C); NaN above kSurfaceTensionMaxTemperature (no interface above the
// critical point) and for NaN. Below kSurfaceTensionMinTemperature (a supercooled liquid) the
// release's equation is still evaluated and surface_tension_in_range says it is outside the
// release's range. A function of temperature only: both equations' saturated liquids share it.
//   surface_tension(100) -> 0.05893 N/m (rounded as the release tabulates it)
HWPROPS_API double surface_tension(double t);

// Whether t (deg C) is within the surface tension's range, the flag of surface_tension().
HWPROPS_API bool surface_tension_in_range(double t);

}  // namespace hwprops
