// The report numbers of the unit table's errors. Private to recordio.
#pragma once

#include "recordio/units.h"

namespace recordio {

// The report number of a failed open, from the system's error number.
int open_error_number(int error) noexcept;

// Ends the program with the write error report when unit's device has refused bytes.
void report_refusal(const Unit& unit);

}  // namespace recordio
