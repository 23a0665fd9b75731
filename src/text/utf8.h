#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo::text {

inline constexpr char32_t kRuneError = 0xFFFD;

// Decodes the first character of `s`. An empty input, a bad encoding (overlong forms,
// surrogates, values past U+10FFFF, truncated sequences) gives kRuneError with *width 1
// (0 for empty input), so a caller can step over bad bytes one at a time.
char32_t DecodeRune(std::string_view s, std::size_t* width);

// Appends the UTF-8 form of `r`; invalid code points are written as U+FFFD.
void AppendRune(std::string* out, char32_t r);

// The length of the well-formed character at the start of `s`, or 0 when `s` is empty or does
// not start with one.
std::size_t ValidRuneLength(std::string_view s);

// Whether all of `s` is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// The number of characters in `s`, each bad byte counting as one.
std::size_t RuneCount(std::string_view s);

}  // namespace nimbo::text
