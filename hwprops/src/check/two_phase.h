// The one answer to "do the given values of a pair lie in the two-phase region?", from the free
// energy's own saturation: the checked solve asks it to explain a solve without a valid state,
// the API to return the equilibrium mixture.
#pragma once

#include <hwprops/phase_equilibrium.h>

#include "solver/pairs.h"

namespace hwprops {

struct TwoPhaseMixture {
  bool found;           // the given values are those of a mixture, quality 0 to 1 inclusive
  SaturatedStates sat;  // its saturated liquid and vapour
  double quality;       // vapour mass fraction; NaN when not found
};

// The pressure pairs: the saturated states at the given pressure (between the triple-point and
// the critical pressure) and the other given value between those of the two phases. The pairs
// that fix the volume: the saturation temperature at which the mixture of the given volume has
// the given energy or enthalpy; the fitted curve finds it and decides the side of the line, the
// equation's own saturated states there give the answer. Pressure and temperature are never a
// mixture.
// Example: enthalpy-pressure, H = 1.5e6 J/kg, P = 1e6 Pa -> found, quality about 0.40.
TwoPhaseMixture two_phase_mixture(const PairDescriptor& pair, double VI1, double VI2);

// Strictly inside the two-phase region: a mixture with quality above 0 and below 1.
bool given_values_two_phase(const PairDescriptor& pair, double VI1, double VI2);

// The quantity q of the saturated liquid (liquid true) or vapour at sat; NaN for temperature and
// pressure.
double saturated_value(Given q, const SaturatedStates& sat, bool liquid) noexcept;

}  // namespace hwprops
