// The range checks of given values that every equation shares.
#pragma once

#include <string>

#include "flash/more_pairs.h"

namespace hwprops::api_detail {

// A given pressure above 0 but below kMinPressure, named; empty where none is. Asked after the
// equation's own range checks, so that a value outside the range proper is named first.
std::string pressure_below_floor(const flash::PairInfo& info, double x1, double x2);

}  // namespace hwprops::api_detail
