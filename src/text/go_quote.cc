/*
 * Formats strings and single characters as escaped, quoted literals. Quote decodes the input one
 * UTF-8 character at a time, writes each bad byte as \xNN and hands every decoded character to
 * AppendEscapedRune. QuoteRune escapes one character between single quotes, and QuoteBackquoted
 * falls back to Quote when any character cannot stand between back quotes.
 */
#include "text/go_quote.h"

#include "text/unicode_class.h"
#include "text/utf8.h"

namespace nimbo::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the low `digits` nibbles, most significant first: r 0x200B with 4 digits reads shifts 12,
// 8, 4 and 0 and gives 200b.
void AppendHex(std::string* out, char32_t r, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out->push_back(kHex[(r >> shift) & 0xF]);
}

void AppendEscapedRune(std::string* out, char32_t r, char quote) {
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out->push_back('\\');
    out->push_back(static_cast<char>(r));
    return;
  }
  if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a':
      *out += "\\a";
      return;
    case '\b':
      *out += "\\b";
      return;
    case '\f':
      *out += "\\f";
      return;
    case '\n':
      *out += "\\n";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\t':
      *out += "\\t";
      return;
    case '\v':
      *out += "\\v";
      return;
    default:
      break;
  }
  // Control bytes with no named escape, such as 0x1B, take two digits; above that the escape
  // widens with the value.
  if (r < ' ' || r == 0x7F) {
    *out += "\\x";
    AppendHex(out, r, 2);
  } else if (r < 0x10000) {
    *out += "\\u";
    AppendHex(out, r, 4);
  } else {
    *out += "\\U";
    AppendHex(out, r, 8);
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  while (!s.empty()) {
    std::size_t width = 0;
    const char32_t r = DecodeRune(s, &width);
    // Only a one-byte error marks bad input; a real U+FFFD decodes three bytes wide and is kept as
    // is.
    if (width == 1 && r == kRuneError) {
      out += "\\x";
      AppendHex(&out, static_cast<unsigned char>(s[0]), 2);
    } else {
      AppendEscapedRune(&out, r, '"');
    }
    s.remove_prefix(width);
  }
  out.push_back('"');
  return out;
}

std::string QuoteRune(char32_t r) {
  // Numbers past U+10FFFF and surrogates become U+FFFD, which is then written as is.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  std::string out = "'";
  AppendEscapedRune(&out, r, '\'');
  out.push_back('\'');
  return out;
}

std::string QuoteBackquoted(std::string_view s) {
  for (std::string_view rest = s; !rest.empty();) {
    std::size_t width = 0;
    const char32_t r = DecodeRune(rest, &width);
    rest.remove_prefix(width);
    if (width > 1) {
      if (r == 0xFEFF) return Quote(s);
      continue;
    }
    if (r == kRuneError || (r < ' ' && r != '\t') || r == '`' || r == 0x7F) return Quote(s);
  }
  return "`" + std::string(s) + "`";
}

}  // namespace nimbo::text
