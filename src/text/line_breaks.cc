/*
 * Copies text byte by byte, writing each newline and carriage return as a two-character escape and
 * every other byte unchanged.
 */
#include "text/line_breaks.h"

namespace nimbo::text {

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace nimbo::text
