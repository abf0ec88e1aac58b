// Saturated states from the Chebyshev expansions of each equation's own saturation line
// (saturation_series_library.h, saturation_series_iapws2017.h): the series give ln p and both
// volumes, the equation's free energy at the two volumes the rest. Statuses as the solve gives
// them, at the same bounds; the line's ends are the solve's states to the bit.
//
// Not called by the public saturation functions, the flash or the checked solve yet: they all
// keep the solve, so that a given state exactly on a public saturated state stays on the side of
// the line the flash puts it. They move to these together, once the flash decides its side of
// the line from the same expansions.
#pragma once

#include <hwprops/equation.h>
#include <hwprops/phase_equilibrium.h>

namespace hwprops::detail {

SaturatedStates expanded_saturation_at_temperature(double t, Equation equation);
SaturatedStates expanded_saturation_at_pressure(double p, Equation equation);

}  // namespace hwprops::detail
