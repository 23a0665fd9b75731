#include "auth/response_excerpt.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

namespace nimbo::auth {
namespace {

constexpr std::array<std::string_view, 4> kSecretNames = {"refresh_token", "access_token",
                                                          "client_secret", "id_token"};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the value after a secret's name at `at` starts and ends, if a value follows: the name
// (a whole word, perhaps quoted), white space, ':' or '=', white space, then a quoted string or
// a run of bytes up to a delimiter.
bool FindValue(std::string_view text, std::size_t at, std::size_t name_size, std::size_t* start,
               std::size_t* end) {
  if (at > 0 && IsNameChar(text[at - 1])) return false;
  std::size_t i = at + name_size;
  if (i < text.size() && IsNameChar(text[i])) return false;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return false;
  ++i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  *start = i;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
    const char quote = text[i];
    for (++i; i < text.size() && text[i] != quote; ++i) {
      if (text[i] == '\\') ++i;  // an escaped character, the quote included
    }
    *end = i < text.size() ? i + 1 : text.size();
    return true;
  }
  while (i < text.size() && !IsSpace(text[i]) && text[i] != '&' && text[i] != ',' &&
         text[i] != ';' && text[i] != '}' && text[i] != '<') {
    ++i;
  }
  *end = i;
  return true;
}

std::string Redact(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (std::string_view name : kSecretNames) {
      if (text.substr(i, name.size()) != name) continue;
      std::size_t start = 0;
      std::size_t end = 0;
      if (!FindValue(text, i, name.size(), &start, &end)) continue;
      out.append(text.substr(copied, start - copied));
      out += "[redacted]";
      copied = end;
      i = end - 1;
      break;
    }
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string ResponseExcerpt(std::string_view text) {
  std::string redacted = Redact(text);
  if (redacted.size() <= kMaxExcerptBytes) return redacted;
  std::size_t cut = kMaxExcerptBytes;
  // Back to the start of a UTF-8 sequence, so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(redacted[cut]) & 0xC0) == 0x80) --cut;
  // Nor a CRLF line break, whose carriage return alone would be shown escaped.
  if (cut > 0 && redacted[cut - 1] == '\r' && redacted[cut] == '\n') --cut;
  return fmt::format("{} ... ({} more bytes)", std::string_view(redacted).substr(0, cut),
                     redacted.size() - cut);
}

}  // namespace nimbo::auth
