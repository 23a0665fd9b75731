/*
 * Decodes and encodes UTF-8 under strict well-formedness rules. DecodeRune rejects overlong forms,
 * surrogates and values past U+10FFFF by narrowing the allowed range of the second byte, and
 * reports width 1 on any failure so callers advance one byte. ValidRuneLength, IsValidUtf8 and
 * RuneCount all step through input with DecodeRune; AppendRune goes the other way, substituting
 * U+FFFD for values it cannot encode.
 */
#include "text/utf8.h"

namespace nimbo::text {

char32_t DecodeRune(std::string_view s, std::size_t* width) {
  if (s.empty()) {
    *width = 0;
    return kRuneError;
  }
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    *width = 1;
    return b0;
  }
  *width = 1;
  std::size_t n = 0;
  char32_t r = 0;
  char32_t min = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // Lead bytes 80-C1 and F5-FF fall through to the final else: continuation bytes, the overlong
  // two-byte leads C0 and C1, and leads whose values would lie past U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    r = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    r = b0 & 0x0F;
    min = 0x800;
    // E0 followed by 80-9F would encode a value below U+0800, which is an overlong form.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    r = b0 & 0x07;
    min = 0x10000;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
  } else {
    return kRuneError;
  }
  if (s.size() < n) return kRuneError;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Only the second byte has a narrowed range; for example, ED A0 80 fails here because A0 is
    // above 9F, and returns with width 1.
    const unsigned char first_lo = i == 1 ? lo : 0x80;
    const unsigned char first_hi = i == 1 ? hi : 0xBF;
    if (b < first_lo || b > first_hi) return kRuneError;
    r = (r << 6) | (b & 0x3F);
  }
  if (r < min) return kRuneError;
  *width = n;
  return r;
}

void AppendRune(std::string* out, char32_t r) {
  // Surrogates and values past U+10FFFF become U+FFFD, which then takes the three-byte branch;
  // 0xD800 therefore writes EF BF BD.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    out->push_back(static_cast<char>(r));
  } else if (r < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (r >> 6)));
    out->push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else if (r < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (r >> 12)));
    out->push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (r & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (r >> 18)));
    out->push_back(static_cast<char>(0x80 | ((r >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((r >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (r & 0x3F)));
  }
}

std::size_t ValidRuneLength(std::string_view s) {
  std::size_t width = 0;
  const char32_t r = DecodeRune(s, &width);
  // U+FFFD itself is well-formed: three bytes, where a bad byte decodes with width 1.
  return r == kRuneError && width <= 1 ? 0 : width;
}

bool IsValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t width = ValidRuneLength(s);
    if (width == 0) return false;
    s.remove_prefix(width);
  }
  return true;
}

std::size_t RuneCount(std::string_view s) {
  std::size_t count = 0;
  while (!s.empty()) {
    std::size_t width = 0;
    // A failed decode still advances by width 1, and width is never 0 here because s is not empty,
    // so each bad byte counts once: "h", the two-byte character, FF and "llo" make 6.
    DecodeRune(s, &width);
    s.remove_prefix(width);
    ++count;
  }
  return count;
}

}  // namespace nimbo::text
