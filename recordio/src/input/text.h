// What the reader's parts share about the characters of input: separators, digits, and how a
// failure quotes the value it refuses. Private to recordio.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "recordio/reader.h"

namespace recordio::input {

inline ReadFailure make_failure(int number, std::string message) {
  return {number, std::move(message)};
}

// The value as the message shows it: in quotes, a long one cut short.
inline std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string q = "\"";
  if (text.size() > kShown) {
    q.append(text.substr(0, kShown));
    q.append("...");
  } else {
    q.append(text);
  }
  q.append("\"");
  return q;
}

inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
inline bool ends_value(char c) {
  return is_blank(c) || c == ',' || c == '/';
}
inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace recordio::input
