// The devices of the process itself, outside any run. Private to recordio.
#pragma once

#include "recordio/runtime.h"

namespace recordio {

// The console of a process outside any run: the C streams, so that the records keep their place
// among whatever else the process prints there. It has no device names: a unit opened outside a
// run is an ordinary file.
Environment process_environment();

}  // namespace recordio
