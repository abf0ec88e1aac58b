// The 2017 equation's own parts of the interface beyond its registry entry: its
// pressure-temperature solve without the range, and the range with its solid region.
#pragma once

#include <hwprops/api.h>

#include <string>

namespace hwprops::api_detail {

// The pressure-temperature solve of the 2017 equation without the range: the equation's own
// state at (P, t) also above 825 K, where it extrapolates (the deviation table of the two
// equations covers the grid up to 600 deg C). P > 0 and T > 0 K finite, else invalid_input.
Result pressure_temperature_2017(double P, double t, Phase phase = Phase::automatic);

// Whether (t, p) is in the 2017 equation's range; if not, why (the solid region named with the
// melting or sublimation pressure at t).
bool in_range_2017(double t, double p, std::string& why);

}  // namespace hwprops::api_detail
