// The embedding interface of the property library: call, get a state or a reason.
//
// Every function here is reentrant: each solve runs on its own solver state record, with the
// table program's liquid reducing temperature passed explicitly, and nothing is printed. Many
// threads may call at once. Units as everywhere in the library: temperature in degrees Celsius,
// pressure in Pa, specific volume in m3/kg, energies in J/kg, entropy in J/(kg K).
//
//   hwprops::Result r = hwprops::solve(hwprops::Pair::pressure_temperature, 1.0e5, 25.0);
//   if (r.status == hwprops::Status::ok) use(r.state.volume, r.state.enthalpy);
#pragma once

#include <hwprops/export.h>

#include <hwprops/equation.h>
#include <hwprops/phase_equilibrium.h>

#include <cstdint>
#include <optional>
#include <string>

namespace hwprops {

// The pairs of given values. The two values come in the order of the pair's name: for
// pressure_energy x1 is the pressure and x2 the internal energy; for enthalpy_pressure x1 is the
// enthalpy and x2 the pressure. 1 to 7 are the programs' selectors; 8 to 14 exist only here. A
// quality is the vapour mass fraction, 0 to 1, of a saturated mixture.
enum class Pair : std::int32_t {
  pressure_energy = 1,
  pressure_entropy = 2,
  enthalpy_pressure = 3,
  pressure_temperature = 4,
  pressure_volume = 5,
  enthalpy_volume = 6,
  energy_volume = 7,
  temperature_enthalpy = 8,
  temperature_entropy = 9,
  temperature_energy = 10,
  volume_entropy = 11,
  enthalpy_entropy = 12,
  pressure_quality = 13,
  temperature_quality = 14,
};

// automatic: the stable state (the phase the given values call for, or the two-phase mixture).
// liquid / vapour: the starting estimate is taken on that branch and a metastable state of that
// phase is accepted (a superheated liquid, a subcooled vapour); an unstable state never is.
enum class Phase : std::int32_t { automatic = 0, liquid = 1, vapour = 2 };

// Optional starting estimates of the solve. A missing temperature estimate is 100 deg C (the
// pressure-temperature pair needs none); a missing volume estimate lets the starting-estimate step
// choose the starting volume from the given pressure, the temperature estimate and the phase.
struct Estimates {
  std::optional<double> temperature;  // deg C, above -273.15
  std::optional<double> volume;       // m3/kg, above 0
};

enum class Status {
  ok,              // a single-phase state
  two_phase,       // the given values lie in the two-phase region: the equilibrium mixture
  no_convergence,  // no valid state found from the estimates
  out_of_range,    // the given values or the solved state lie outside the library's range
  invalid_input,   // NaN, an infinity, v <= 0 or T <= 0 K, an unknown pair or phase
};

// The range in which the library reports states: temperatures from the triple point to 800 deg C,
// pressures above 0 up to 100 MPa. Outside it the equation of state is an extrapolation.
inline constexpr double kMinTemperature = kTriplePointTemperature;
inline constexpr double kMaxTemperature = 800.0;
inline constexpr double kMaxPressure = 1.0e8;
// The lowest given pressure either equation solves for, Pa. Below it the gas is ideal to every
// digit, and the free energy's density terms underflow well before the double's own limit (the
// dilute vapour's volume passes 1e90 m3/kg near 1e-90 Pa), so a given pressure of 0 < P < 1e-60
// is out_of_range with that said, rather than a search that cannot end on a state.
inline constexpr double kMinPressure = 1.0e-60;

// Every property at one (temperature, volume). The derivative names read d(first)/d(second) at
// constant (third): dv_dh_at_p is (dv/dh) at constant P.
struct State {
  double temperature;       // deg C
  double pressure;          // Pa
  double volume;            // m3/kg
  double density;           // kg/m3, 1/volume
  double helmholtz_energy;  // J/kg
  double entropy;           // J/(kg K)
  double internal_energy;   // J/kg
  double enthalpy;          // J/kg
  double dv_dh_at_p;        // m3/J
  double dv_dp_at_h;        // m3/(kg Pa)
  double dp_dt_at_v;        // Pa/K
  double dp_dv_at_t;        // Pa kg/m3
  double dp_dv_at_s;        // Pa kg/m3
  double ds_dt_at_v;        // J/(kg K2)
  double ds_dp_at_t;        // m3/(kg K)
  double ds_dp_at_v;        // m3/(kg K)
  double ds_dv_at_p;        // Pa/K
  double dh_dt_at_p;        // J/(kg K)
  double dh_dv_at_t;        // Pa
  double dh_dp_at_v;        // m3/kg
  double joule_thomson;     // K/Pa, (dT/dP) at constant h
  double speed_of_sound;    // m/s, 0 where the state is mechanically unstable
  double cp;                // J/(kg K)
  double cv;                // J/(kg K)
  double isentropic_expansion;  // -(v/P) (dP/dv) at constant s
  double du_dp_at_v;        // m3/kg, cv / (dP/dT at constant v)
  // A single-phase state on the liquid or vapour branch beyond saturation (a superheated liquid,
  // a subcooled vapour): mechanically stable, but not the stable phase.
  bool metastable;
  // Not a state of the fluid: dP/dv >= 0 inside the two-phase region, an artefact branch of the
  // equation there or beyond its spurious pressure maximum of the compressed liquid.
  bool unstable;
  // The equation of state that produced the numbers.
  Equation equation = Equation::library;
};

// The saturated liquid and vapour of the equation itself (phase_equilibrium.h).
using Saturation = SaturatedStates;

struct Result {
  Status status;
  // Free-energy evaluations of the Newton solve that produced the state (or that gave up).
  std::int32_t evaluations;
  // Empty for ok and two_phase; otherwise a short reason naming the pair and the given values.
  std::string message;
  // ok: the solved state. two_phase: the homogeneous equilibrium mixture at the saturation
  // temperature and pressure, with volume, internal energy, enthalpy, entropy and Helmholtz energy
  // by the lever rule and the derivatives of the mixture, its phases kept in equilibrium as the
  // state moves (the README gives each formula): (dP/dv) at constant T is 0, cp and (dh/dT) at
  // constant P are +infinity (heat at constant pressure changes the quality, not the temperature),
  // (ds/dP) at constant T is NaN (at a fixed temperature the pressure cannot change), every other
  // derivative finite; the speed of sound is the homogeneous-equilibrium one. Otherwise every
  // number is NaN.
  State state;
  // two_phase: the vapour mass fraction, 0 to 1 inclusive; NaN for any other status.
  double quality;
  // two_phase: the two saturated states the mixture is made of, with their slopes along the line;
  // status invalid_input otherwise.
  Saturation saturation;
  // ok or two_phase: another stable state has the same given values, and this is the one of
  // lower pressure (the README lists where: temperature with enthalpy or energy in the compressed
  // liquid and supercritical fluid, temperature with entropy and pressure with volume near the
  // liquid's density maximum, a pressure and temperature exactly on the saturation line).
  bool multiple_states = false;
};

// Solves for the state with the given pair of values. Estimates are optional: without them the
// library finds its own start (the side of the saturation first, then a bracketed search on that
// side, polished by the Newton iteration), and so it does where the caller's estimates fail.
// For the seven pairs of the programs with estimates, same numerics as the pair solvers: for a
// state that they reach with a valid root, the same estimates give the same temperature and
// volume to the last bit. Range: given temperatures 3.82 to 800 deg C, pressures kMinPressure up to
// 100 MPa, qualities 0 to 1, else out_of_range with the value named; a solved state outside the
// range is out_of_range too, and with Phase::automatic or vapour a state at or below zero
// pressure is never accepted (Phase::liquid may return a stretched liquid, flagged metastable).
// Never prints, never throws.
//   solve(Pair::pressure_temperature, 4196985.38917, 300, Phase::automatic, {290.0, 0.045})
//     -> ok, state.temperature = 300, state.volume = 0.05 (within 1e-12), evaluations 4
HWPROPS_API Result solve(Pair pair, double x1, double x2, Phase phase = Phase::automatic,
             Estimates estimates = {});

// Every property at temperature t (deg C) and volume v (m3/kg), stable or not, with the flags set.
// For non-finite input, T <= 0 K or v <= 0 every number is NaN and unstable is true.
//   at(25, 0.0009) -> pressure = 13050360.07 Pa, cp = 4202.064709, speed_of_sound = 1416.652516
HWPROPS_API State at(double t, double v);

// saturation_at_temperature(t) and saturation_at_pressure(p) of phase_equilibrium.h are the
// saturation functions of this interface, with Saturation as their result.

}  // namespace hwprops
