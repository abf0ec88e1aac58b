// Conversion of one value's text for an integer or a double destination. Private to recordio:
// users reach it through read() and read_list().
// parse_integer("-16#ff") -> -255; parse_integer("1.0") -> error 6101.
// parse_real("1.5+3") -> 1500.0; parse_real("abc") -> error 6103.
#pragma once

#include <cstdint>
#include <string_view>

#include "recordio/reader.h"

namespace recordio {

template <class T>
struct Parsed {
  T value{};
  ReadFailure failure;
};
Parsed<std::int32_t> parse_integer(std::string_view text);
Parsed<double> parse_real(std::string_view text);

}  // namespace recordio
