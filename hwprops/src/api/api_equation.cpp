// The embedding interface on a chosen equation of state (by_equation.h): the library's equation
// through the functions of api.h, the 2017 equation through its own free energy, branches and
// saturation.
#include <hwprops/by_equation.h>

#include <limits>

#include "common/constants.h"
#include "api/solve_2017.h"
#include "api/state_mapping.h"
#include "flash/more_pairs.h"
#include "iapws2017/branch.h"
#include "iapws2017/iapws2017.h"
#include "solver/newton_core.h"

namespace hwprops {
namespace {

namespace eos = iapws2017;


SaturatedStates unknown_equation(double t, double p) noexcept {
  return {SaturationStatus::invalid_input, t, p, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN,
          kNaN};
}

bool known_phase(Phase phase) noexcept {
  return phase == Phase::automatic || phase == Phase::liquid || phase == Phase::vapour;
}

}  // namespace

EquationRange equation_range(Equation equation) noexcept {
  switch (equation) {
    case Equation::library: return {kMinTemperature, kMaxTemperature, kMaxPressure};
    case Equation::iapws2017:
      // The lower end of the sublimation curve, 210 K.
      return {210.0 - kKelvinOffset, eos::kTmax - kKelvinOffset, eos::kPmax};
  }
  return {kNaN, kNaN, kNaN};
}

Result solve(Equation equation, Pair pair, double x1, double x2, Phase phase,
             Estimates estimates) {
  if (equation == Equation::library) return solve(pair, x1, x2, phase, estimates);
  if (equation != Equation::iapws2017) {
    return api_detail::failure(Status::invalid_input, "unknown equation", x1, x2,
                               "unknown equation", 0);
  }
  Result r;
  if (flash::pair_info(pair) == nullptr) {
    r = api_detail::failure(Status::invalid_input, "unknown pair", x1, x2, "unknown pair", 0);
  } else if (!known_phase(phase)) {
    r = api_detail::failure(Status::invalid_input, flash::pair_info(pair)->name, x1, x2,
                            "unknown phase", 0);
  } else {
    return api_detail::solve_2017(pair, x1, x2, phase);
  }
  r.state.equation = Equation::iapws2017;
  return r;
}

State at(double t, double v, Equation equation) {
  if (equation == Equation::library) return at(t, v);
  if (equation != Equation::iapws2017 || !start_point_in_domain(t, v)) {
    State s = api_detail::nan_state(true);
    if (equation == Equation::iapws2017) s.equation = equation;
    return s;
  }
  const FreeEnergy z = eos::free_energy(t, v);
  State s = api_detail::properties_at(t, v, z);
  const eos::Placement place = eos::place(t, v, z);
  s.unstable = place.branch == Branch::unstable || place.branch == Branch::artefact;
  s.metastable = place.metastable;
  s.equation = Equation::iapws2017;
  return s;
}

SaturatedStates saturation_at_temperature(double t, Equation equation) {
  switch (equation) {
    case Equation::library: return saturation_at_temperature(t);
    case Equation::iapws2017: return eos::saturation_at_temperature(t);
  }
  return unknown_equation(t, kNaN);
}

SaturatedStates saturation_at_pressure(double p, Equation equation) {
  switch (equation) {
    case Equation::library: return saturation_at_pressure(p);
    case Equation::iapws2017: return eos::saturation_at_pressure(p);
  }
  return unknown_equation(kNaN, p);
}

CriticalPoint equation_critical_point(Equation equation) {
  switch (equation) {
    case Equation::library: return equation_critical_point();
    case Equation::iapws2017: return eos::critical_point();
  }
  return {kNaN, kNaN, kNaN};
}

double melting_pressure(double t) noexcept { return eos::melting_pressure(t); }
double ice_ih_melting_pressure(double t) noexcept {
  return eos::melting_pressure(eos::Ice::Ih, t);
}
double sublimation_pressure(double t) noexcept { return eos::sublimation_pressure(t); }
bool solid_at(double t, double p) noexcept { return eos::in_solid_region(t, p); }

}  // namespace hwprops
