/*
 * Pads and trims text by decoded UTF-8 characters rather than by bytes, and uses the Unicode white
 * space class to decide what counts as trailing space.
 */
#include "cli/layout_text.h"

#include "text/unicode_class.h"
#include "text/utf8.h"

namespace nimbo::cli {

std::string Rpad(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t length = text::RuneCount(text);
  if (length < width) out.append(width - length, ' ');
  return out;
}

std::string TrimRightSpace(std::string_view text) {
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t width = 0;
    const char32_t r = text::DecodeRune(text.substr(pos), &width);
    pos += width;
    // keep marks the byte just past the last non-space rune, so trailing space of any byte length
    // is dropped; an undecodable byte counts as non-space, as the \xFF test shows.
    if (!text::IsSpace(r)) keep = pos;
  }
  return std::string(text.substr(0, keep));
}

}  // namespace nimbo::cli
