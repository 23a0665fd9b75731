#pragma once

#include <cstddef>
#include <string_view>

namespace nimbo::text {

// The Levenshtein distance between the byte strings: the least number of single-byte
// insertions, deletions and substitutions that turn one into the other.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace nimbo::text
