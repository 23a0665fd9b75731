/*
 * Copies text into a new string, replacing control characters with printable escapes and leaving
 * every other byte as it was.
 */
#include "log/terminal_text.h"

#include <fmt/format.h>

#include "text/utf8.h"

namespace nimbo::log {

std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {  // a line break, CRLF
      out += '\n';
      i += 2;
      continue;
    }
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) {
      out += fmt::format("\\x{:02x}", c);
      ++i;
      continue;
    }
    std::size_t width = 1;
    if (c >= 0x80) {
      const char32_t r = text::DecodeRune(text.substr(i), &width);
      if (r >= 0x80 && r <= 0x9f) {  // C1 controls
        out += fmt::format("\\u{:04x}", static_cast<unsigned>(r));
        i += width;
        continue;
      }
    }
    out.append(text.substr(i, width));
    i += width;
  }
  return out;
}

}  // namespace nimbo::log
