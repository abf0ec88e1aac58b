// Formatted record input and output: formats and the record writer, field rendering, units and
// devices, the list-directed reader, program runs, stop and the run-time error report.
#pragma once

#include "recordio/devices.h"
#include "recordio/fields.h"
#include "recordio/format.h"
#include "recordio/reader.h"
#include "recordio/runtime.h"
#include "recordio/units.h"
