// The embedding interface on a chosen equation of state (by_equation.h): every call asks the
// equation's registry entry (api/registry.h).
#include <hwprops/by_equation.h>

#include "api/registry.h"
#include "api/state_mapping.h"
#include "common/constants.h"
#include "iapws2017/iapws2017.h"

namespace hwprops {
namespace {

using api_detail::EquationEntry;
using api_detail::registered;

SaturatedStates unknown_equation(double t, double p) noexcept {
  return {SaturationStatus::invalid_input, t, p, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN,
          kNaN};
}

}  // namespace

EquationRange equation_range(Equation equation) noexcept {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? e->range : EquationRange{kNaN, kNaN, kNaN};
}

Result solve(Equation equation, Pair pair, double x1, double x2, Phase phase,
             Estimates estimates) {
  const EquationEntry* e = registered(equation);
  if (e == nullptr) {
    return api_detail::failure(Status::invalid_input, "unknown equation", x1, x2,
                               "unknown equation", 0);
  }
  return e->solve(*e, pair, x1, x2, phase, estimates);
}

State at(double t, double v, Equation equation) {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? api_detail::at_by_entry(*e, t, v) : api_detail::nan_state(true);
}

SaturatedStates saturation_at_temperature(double t, Equation equation) {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? e->saturation_at_temperature(t) : unknown_equation(t, kNaN);
}

SaturatedStates saturation_at_pressure(double p, Equation equation) {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? e->saturation_at_pressure(p) : unknown_equation(kNaN, p);
}

CriticalPoint equation_critical_point(Equation equation) {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? e->critical_point() : CriticalPoint{kNaN, kNaN, kNaN};
}

const char* equation_name(Equation equation) noexcept {
  const EquationEntry* e = registered(equation);
  return e != nullptr ? e->name : nullptr;
}

bool solid_at(double t, double p, Equation equation) noexcept {
  const EquationEntry* e = registered(equation);
  return e != nullptr && e->solid_at != nullptr && e->solid_at(t, p);
}

namespace eos = iapws2017;

double melting_pressure(double t) noexcept { return eos::melting_pressure(t); }
double ice_ih_melting_pressure(double t) noexcept {
  return eos::melting_pressure(eos::Ice::Ih, t);
}
double sublimation_pressure(double t) noexcept { return eos::sublimation_pressure(t); }
bool solid_at(double t, double p) noexcept { return eos::in_solid_region(t, p); }

}  // namespace hwprops
