#pragma once

#include <string>
#include <string_view>

namespace nimbo::text {

// `text` with its line breaks written as escapes, "\n" as \n and "\r" as \r, so that text from a
// server embedded in one of the tool's lines stays on that line. A backslash is kept as it is.
std::string EscapeLineBreaks(std::string_view text);

}  // namespace nimbo::text
