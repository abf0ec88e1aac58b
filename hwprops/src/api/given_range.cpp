// The range checks of given values that every equation shares.
#include "api/given_range.h"

#include <hwprops/api.h>

#include <cstdio>
#include <utility>

namespace hwprops::api_detail {

std::string pressure_below_floor(const flash::PairInfo& info, double x1, double x2) {
  for (const auto& [q, x] : {std::pair{info.q1, x1}, std::pair{info.q2, x2}}) {
    if (q == flash::Q::pressure && x < kMinPressure) {
      char text[96];
      std::snprintf(text, sizeof text, "the pressure %.12g Pa is below 1e-60 Pa, the lowest solved",
                    x);
      return text;
    }
  }
  return {};
}

}  // namespace hwprops::api_detail
