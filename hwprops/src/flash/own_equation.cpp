// The flash instantiated for the library's own equation of state.
#include "equation.h"
#include "flash.h"
#include "flash_solve.h"

namespace hwprops::flash {

Outcome flash_own(const Request& request) { return detail::flash<OwnEquation>(request); }

}  // namespace hwprops::flash
