#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo::cli {

// `text` left-justified in a field of `width` characters; a longer text is returned whole.
std::string Rpad(std::string_view text, std::size_t width);

// `text` without its trailing white space (any Unicode white space character).
std::string TrimRightSpace(std::string_view text);

}  // namespace nimbo::cli
