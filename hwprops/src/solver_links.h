// What the library's own solves link the Newton core to: ZEPFE1 as the free energy and ZEPES1 as
// the starting-estimate step, both on the global SOLVST, and the console report.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/records.h>

#include <cstdint>

namespace hwprops::detail {

// ZEPFE1 at (t, v), its six outputs gathered in their argument order.
FreeEnergy zepfe1_values(double t, double v);

// ZEPES1 with references to s.TNEW and s.VNEW. ZEPES1 reads PGIVEN and writes TOLD of the global
// SOLVST, so s must be SOLVST.
void zepes1_step(SolvstRecord& s, double VI1, double VI2, std::int32_t L);

}  // namespace hwprops::detail
