// The flash: the state of any pair of given values without starting estimates.
//
// Strategy, for every pair and every equation of state (equation.h):
//   1. the side first, by the equation's own saturation: with the pressure or the temperature
//      given, below the critical point, the other given value against those of the saturated
//      liquid and vapour; between them the lever-rule mixture, no iteration. A table of the
//      saturated states built once (a few hundred exact saturations) decides where the given
//      values are clearly on one side; the exact saturation only near the line;
//   2. a bracketed one-dimensional solve on the known side: given a temperature, in ln v along
//      the isotherm; given a volume, in t along the isochore; given a pressure, in t along the
//      isobar (each point's volume on its branch of the isotherm); enthalpy with entropy in ln p
//      along the isentrope. Newton steps, a bisection where a step leaves the bracket;
//   3. the Newton core polishes the result (its first step meets the tolerance, one evaluation),
//      and the state is accepted only if the equation's check passes and it lies in range.
// Nothing is returned that does not check: no nearest bracket end, no state of the wrong phase.
#pragma once

#include <hwprops/api.h>
#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cstdint>
#include <optional>
#include <string>

namespace hwprops::flash {

struct Request {
  Pair pair;
  double x1, x2;  // in the order of the pair's name
  Phase phase;
  Estimates estimates;  // tried first where given (the new pairs; the seven take the pair solver)
};

enum class Kind { single_phase, two_phase, out_of_range, no_convergence };

struct Outcome {
  Kind kind;
  double t, v;            // single_phase: the state
  FreeEnergy z;           // single_phase: the free energy at (t, v)
  bool metastable;        // single_phase: a forced phase's metastable state
  bool multiple_states;   // another stable state has the same given values (see README)
  SaturatedStates sat;    // two_phase: the ends of the mixture
  double quality;         // two_phase
  std::int32_t evaluations;
  std::string reason;     // out_of_range, no_convergence: what is out, or what was tried
};

// The flash of the library's own equation (own_equation.cpp).
Outcome flash_own(const Request& request);
// The flash of the IAPWS-2017 equation (iapws2017_equation.cpp), in that equation's range.
Outcome flash_iapws2017(const Request& request);
// The flash of the 1995 ordinary-water equation (iapws95_equation.cpp), in its range.
Outcome flash_iapws95(const Request& request);

}  // namespace hwprops::flash
