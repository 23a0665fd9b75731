#include "docgen/roff.h"

#include <fmt/format.h>

#include <cstdint>

namespace nimbo::docgen {
namespace {

// Stands for an invalid byte: groff's devices have no glyph for U+FFFD.
constexpr char32_t kReplacement = 0;

// Decodes the UTF-8 sequence at the front of `text`, consuming it; an invalid or truncated
// sequence consumes one byte and gives kReplacement.
char32_t NextCodePoint(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t point = 0;
  if (lead >= 0xF5) {
    length = 0;
  } else if (lead >= 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    point = lead & 0x1F;
  }
  if (length == 0 || text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return kReplacement;
    }
    point = (point << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  const char32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    text.remove_prefix(1);
    return kReplacement;
  }
  text.remove_prefix(length);
  return point;
}

std::string Escape(std::string_view text, bool hyphen_as_minus) {
  std::string out;
  bool line_start = true;
  while (!text.empty()) {
    const char c = text.front();
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = c == '\n';
    if (static_cast<unsigned char>(c) >= 0x80) {
      const char32_t point = NextCodePoint(text);
      out += point == kReplacement ? std::string("?")
                                   : fmt::format("\\[u{:04X}]", static_cast<std::uint32_t>(point));
      continue;
    }
    text.remove_prefix(1);
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && hyphen_as_minus) {
      out += "\\-";
    } else if (c == '\n' || c == '\t' || (c >= 0x20 && c != 0x7F)) {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string RoffText(std::string_view text) { return Escape(text, false); }

std::string RoffCode(std::string_view text) { return Escape(text, true); }

}  // namespace nimbo::docgen
