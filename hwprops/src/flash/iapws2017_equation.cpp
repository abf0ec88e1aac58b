// The flash instantiated for the IAPWS-2017 equation of state.
#include "equation.h"
#include "flash.h"
#include "flash_solve.h"
#include "iapws2017/policy.h"

namespace hwprops::flash {

Outcome flash_iapws2017(const Request& request) {
  return detail::flash<Iapws2017Equation>(request);
}

}  // namespace hwprops::flash
