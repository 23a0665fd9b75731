#pragma once

#include <string>
#include <string_view>

namespace nimbo::text {

// `c` in lower case when it is an ASCII capital letter; any other byte as it is.
constexpr char AsciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `s` with its ASCII capital letters in lower case; every other byte, UTF-8 included, as it is.
std::string AsciiLower(std::string_view s);

}  // namespace nimbo::text
