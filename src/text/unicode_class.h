#pragma once

namespace nimbo::text {

// Printable: letters, marks, numbers, punctuation, symbols and the ASCII space. Quoting keeps
// these characters as they are and escapes all others.
bool IsPrint(char32_t r);

// White space as trimming understands it: \t \n \v \f \r, space, U+0085, U+00A0 and the
// other characters with the Unicode White_Space property.
bool IsSpace(char32_t r);

}  // namespace nimbo::text
