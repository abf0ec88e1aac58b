// The set table of hwtables: every input set as read and the results of its solve that the table
// pages print after end of input.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/relations.h>

#include <cstdint>
#include <span>
#include <vector>

namespace hwtables {

// One input set, in reading order. Units: VI1 and VI2 in the units of the pair selected by K (Pa,
// J/kg, J/(kg K), deg C or m3/kg), VO1 the temperature estimate in deg C, VO2 the volume estimate
// in m3/kg.
struct InputSet {
  std::int32_t K;
  std::int32_t L;
  double VI1, VI2, VO1, VO2;
};

// What the pages print of one set, and nothing more: V, H, U, S and A appear only in the set's
// Table 1 row, which is printed as soon as the set is solved.
struct SetRecord {
  InputSet input;                    // as read, before the solve (Table 6)
  double T, P;                       // solved temperature (deg C) and reported pressure (Pa)
  hwprops::FreeEnergy z;             // as the solver returned them (Tables 2 and 3)
  hwprops::Derivatives derivatives;  // Tables 3 to 5 and the closing block
};

// 240 bytes a set: the table grows by that much for every set read (plus the vector's spare
// capacity).
static_assert(sizeof(SetRecord) == 240, "keep the per-set record compact");

// The sets in reading order; set number n (1-based) is the n-th record.
//
// Why a growing table: a fixed table of twenty sets would let a twenty-first set overwrite memory;
// here every set read is kept and printed, so a run's memory grows linearly with its input. The set
// number is a 32-bit integer like every integer the program prints; 2^31 sets would take 480 GiB,
// so memory runs out long before the number could overflow.
class SetTable {
 public:
  // Appends a set and returns its set number. Example: the first add() on an empty table returns 1.
  std::int32_t add(const SetRecord& set);

  std::span<const SetRecord> sets() const noexcept { return sets_; }

 private:
  std::vector<SetRecord> sets_;
};

}  // namespace hwtables
