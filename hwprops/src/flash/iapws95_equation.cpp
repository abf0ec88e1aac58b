// The flash instantiated for the 1995 ordinary-water equation of state.
#include "equation.h"
#include "flash.h"
#include "flash_solve.h"
#include "iapws95/policy.h"

namespace hwprops::flash {

Outcome flash_iapws95(const Request& request) { return detail::flash<Iapws95Equation>(request); }

}  // namespace hwprops::flash
