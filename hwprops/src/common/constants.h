// The named constants the whole core shares: the offset of the Kelvin scale from the Celsius
// temperatures the library is written in, and the quiet NaN that marks a value not computed.
#pragma once

#include <limits>

namespace hwprops {

// T (K) = t (deg C) + kKelvinOffset.
inline constexpr double kKelvinOffset = 273.15;

// A value not computed or outside its domain; compares unequal to everything, itself included.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace hwprops
