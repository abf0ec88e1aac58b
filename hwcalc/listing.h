// The calculator's result listing: after every solve, the solver's name, the phase text, the given
// values as entered, the solved state and the derivative set, printed on the printer unit by four
// output statements.
#pragma once

#include <hwprops/free_energy.h>
#include <recordio/recordio.h>

#include <cstdint>
#include <string_view>

namespace hwcalc {

// What one pass hands to the listing: the menu selection (1 to 7), the given values as entered,
// the phase selector as entered (LSAVE), the solved temperature t (deg C) and volume v (m3/kg) as
// the solver left them in T and V, and the free energy of the solver's last evaluation.
struct ListingInput {
  std::int32_t selection;
  double VI1, VI2;
  std::int32_t LSAVE;
  double t, v;
  hwprops::FreeEnergy z;
};

// The 13-character phase text: "LIQUID PHASE " for LSAVE == 100, "VAPOUR PHASE " otherwise.
// phase_text(100) -> "LIQUID PHASE ", phase_text(200) -> "VAPOUR PHASE ".
std::string_view phase_text(std::int32_t LSAVE) noexcept;

// Prints the listing of one pass on `printer` (41 lines; every value in E20.8). The reported
// U and H follow the calculator's own formulas for the selection (hwprops::calculator_state); S and
// P are -Z1 and -Z2 of the solved state. Example, selection 4, given P = 25332525.6864 Pa and
// T = 250 deg C: the lines "         ZEPPT1", "         ------", then the echo lines
// "         P=        .25332526E+08" and "         T=        .25000000E+03", ...
void print_listing(recordio::Unit& printer, const ListingInput& in);

}  // namespace hwcalc
