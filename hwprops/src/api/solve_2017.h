// The solve of the embedding interface on the 2017 equation, and its range.
#pragma once

#include <hwprops/api.h>

#include <string>

namespace hwprops::api_detail {

// solve(Equation::iapws2017, ...): the pair, given values and phase already known to be valid
// names (the caller checks pair and phase); every result's state carries Equation::iapws2017.
Result solve_2017(Pair pair, double x1, double x2, Phase phase);

// The pressure-temperature solve of the 2017 equation without the range: the equation's own
// state at (P, t) also above 825 K, where it extrapolates (the deviation table of the two
// equations covers the grid up to 600 deg C). P > 0 and T > 0 K finite, else invalid_input.
Result pressure_temperature_2017(double P, double t, Phase phase = Phase::automatic);

// Whether (t, p) is in the 2017 equation's range; if not, why (the solid region named with the
// melting or sublimation pressure at t).
bool in_range_2017(double t, double p, std::string& why);

}  // namespace hwprops::api_detail
