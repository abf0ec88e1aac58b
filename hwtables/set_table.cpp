/*
 * Stores one record per add and returns its 1-based position.
 */
#include "set_table.h"

namespace hwtables {

std::int32_t SetTable::add(const SetRecord& set) {
  sets_.push_back(set);
  return static_cast<std::int32_t>(sets_.size());
}

}  // namespace hwtables
