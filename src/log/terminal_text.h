#pragma once

#include <string>
#include <string_view>

namespace nimbo::log {

// `text` made safe to print on a terminal: every control character other than newline and tab
// is shown as an escape instead of being sent, so text from a server cannot move the cursor,
// clear the screen or change colours. A carriage return directly before a newline ends a line
// as written by HTTP servers and Windows programs, and the pair becomes a newline; any other
// carriage return is escaped. C0 controls and DEL become \xNN (ESC is \x1b); C1 controls
// encoded in UTF-8 (U+0080 to U+009F) become \uNNNN. Everything else, backslashes and bytes of
// bad UTF-8 included, is kept, so text without control characters is unchanged.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace nimbo::log
