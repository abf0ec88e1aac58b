// The table pages of hwtables: six tables and a closing block laid out for a 132-column line
// printer. Every record starts with its carriage control ("1" new page, "0" one empty line first,
// blank next line); each header, heading and row is one output statement, written at once on the
// given unit.
#pragma once

#include <recordio/recordio.h>

#include <cstdint>

#include "set_table.h"

namespace hwtables {

// The values of one Table 1 row: the reported state of the set just solved (T in deg C, P in Pa,
// V in m3/kg, H, U and A in J/kg, S in J/(kg K)), L as the solver left it and the set number.
struct Table1Row {
  double T, P, V, H, U, S, A;
  std::int32_t L;
  std::int32_t set;
};

// Page header and column header of Table 1 (page 1), before the first prompt.
void print_table1_header(recordio::Unit& unit);

// One double-spaced Table 1 row. Example: T = 300, P = 4196985.38917, ..., L = 5, set 1 prints
// CR LF CR LF, then "  .30000000D+03    .41969854D+07 ...     5     1".
void print_table1_row(recordio::Unit& unit, const Table1Row& row);

// Tables 2 to 6 (pages 2 to 6), each with its page header, column header and one row per set in
// set-number order, then the closing block: its heading and one single-spaced row per set.
// With no sets, the headers and the closing heading alone.
void print_remaining_pages(recordio::Unit& unit, const SetTable& table);

}  // namespace hwtables
