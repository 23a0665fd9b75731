#pragma once

#include <string>
#include <string_view>

namespace nimbo::text {

// `s` in double quotes with backslash escapes: \a \b \f \n \r \t \v \\ \", other control
// bytes and bytes of bad UTF-8 as \xNN, other non-printable characters as \uNNNN or
// \UNNNNNNNN; printable characters, ASCII or not, are kept. This is the text that `%q`
// prints for a string.
std::string Quote(std::string_view s);

// A single character in single quotes, escaped the same way (a quote escaped is \' here).
// This is the text that `%q` prints for a byte or character; a byte b is passed as
// char32_t{b}, so byte 0xE9 prints as 'é'.
std::string QuoteRune(char32_t r);

// `s` in back quotes when it holds no control character other than tab, no back quote, no
// bad UTF-8 and no byte order mark; otherwise Quote(s). This is what `%#q` prints.
std::string QuoteBackquoted(std::string_view s);

}  // namespace nimbo::text
