/*
 * Builds application/x-www-form-urlencoded bodies: FormEscape rewrites a value byte by byte, and
 * EncodeForm sorts the fields by key and joins each escaped key and value as key=value with '&'.
 */
#include "auth/form_encoding.h"

#include <algorithm>

namespace nimbo::auth {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string FormEscape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes are compared unsigned, so UTF-8 bytes above 0x7F fall through to percent-escaping.
    if (Unreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High nibble, then low: a newline, 0x0A, becomes "%0A".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string EncodeForm(std::vector<std::pair<std::string, std::string>> fields) {
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += FormEscape(key);
    out += '=';
    out += FormEscape(value);
  }
  return out;
}

}  // namespace nimbo::auth
