#include "auth/response_excerpt.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "auth/form_encoding.h"
#include "text/json_writer.h"

namespace nimbo::auth {
namespace {

// Where a part to hide starts and ends in the text.
using Span = std::pair<std::size_t, std::size_t>;

constexpr std::array<std::string_view, 4> kSecretNames = {"refresh_token", "access_token",
                                                          "client_secret", "id_token"};
// Also the end of "proxy-authorization": '-' is no name character.
constexpr std::string_view kHeaderName = "authorization";
constexpr std::array<std::string_view, 2> kSchemes = {"basic", "bearer"};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A character of an RFC 7235 token68, but for the '=' of its end.
bool IsToken68Char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '+' || c == '/';
}

// Whether `word` appears at `at` in any case, as a whole word.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  const std::size_t after = at + word.size();
  return (at == 0 || !IsNameChar(text[at - 1])) &&
         (after == text.size() || !IsNameChar(text[after]));
}

// The value after a name that ends before `i`: a closing quote of the name, white space, ':' or
// '=', white space (and for a header, a '[' that opens a JSON list), then a quoted string, or a
// run of bytes up to a delimiter: for a header the end of the line, for a field white space or
// punctuation that ends a form field or a JSON value.
bool FindValue(std::string_view text, std::size_t i, bool header, Span* value) {
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) ++i;
  while (i < text.size() && IsSpace(text[i])) ++i;
  if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return false;
  ++i;
  while (i < text.size() && (IsSpace(text[i]) || (header && text[i] == '['))) ++i;
  value->first = i;
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
    const char quote = text[i];
    for (++i; i < text.size() && text[i] != quote; ++i) {
      if (text[i] == '\\') ++i;  // an escaped character, the quote included
    }
    value->second = std::min(i + 1, text.size());
    return true;
  }
  const std::string_view ends = header ? "\r\n<" : " \t\r\n&,;}<";
  while (i < text.size() && ends.find(text[i]) == std::string_view::npos) ++i;
  value->second = i;
  return value->second > value->first;
}

// The credential after an authentication scheme's name that ends before `i`, if there is one.
bool FindCredential(std::string_view text, std::size_t i, Span* credential) {
  const std::size_t scheme_end = i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == scheme_end) return false;
  const std::size_t start = i;
  while (i < text.size() && IsToken68Char(text[i])) ++i;
  const std::size_t run_end = i;
  while (i < text.size() && text[i] == '=') ++i;
  if (run_end == start) return false;
  // "realm=..." or "error=\"...\"": a parameter of a challenge, no credential.
  if (i > run_end && i < text.size() && (text[i] == '"' || IsToken68Char(text[i]))) return false;
  // "token", "Authentication": a word of a sentence.
  const std::string_view run = text.substr(start, run_end - start);
  if (std::all_of(run.begin() + 1, run.end(),
                  [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }) &&
      std::isalpha(static_cast<unsigned char>(run.front())) != 0) {
    return false;
  }
  *credential = {start, i};
  return true;
}

std::string Base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string PercentEncode(std::string_view bytes, bool upper) {
  std::string out;
  for (const char c : bytes) {
    if (IsToken68Char(c) && c != '+' && c != '/') {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += upper ? fmt::format("%{:02X}", byte) : fmt::format("%{:02x}", byte);
    }
  }
  return out;
}

// The bytes as a JSON string holds them, without the quotes.
std::string InJsonString(std::string_view bytes, text::JsonEscapes escapes) {
  const std::string quoted = text::EscapeJsonString(bytes, escapes);
  return quoted.substr(1, quoted.size() - 2);
}

// The forms in which a secret may come back in an echo of the request.
std::vector<std::string> EchoedForms(std::string_view secret) {
  std::string_view trimmed = secret;
  while (!trimmed.empty() && IsSpace(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsSpace(trimmed.back())) trimmed.remove_suffix(1);
  std::string base64 = Base64(secret);
  while (base64.ends_with('=')) base64.pop_back();  // with or without its padding
  std::vector<std::string> forms = {
      std::string(secret), std::string(trimmed), FormEscape(secret), PercentEncode(secret, true),
      PercentEncode(secret, false), std::move(base64),
      InJsonString(secret, text::JsonEscapes::kRequired),
      // As encoders that make HTML-safe JSON write it: < > & escaped, bad UTF-8 replaced.
      InJsonString(secret, text::JsonEscapes::kScripts)};
  std::erase_if(forms, [](const std::string& form) { return form.empty(); });
  return forms;
}

std::vector<Span> SpansToHide(std::string_view text, const std::vector<std::string>& secrets) {
  std::vector<Span> spans;
  for (const std::string& secret : secrets) {
    if (secret.size() < kMinLiteralSecretBytes) continue;
    for (const std::string& form : EchoedForms(secret)) {
      for (std::size_t at = text.find(form); at != std::string_view::npos;
           at = text.find(form, at + 1)) {
        spans.emplace_back(at, at + form.size());
      }
    }
  }
  Span found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsNameChar(text[i]) || (i > 0 && IsNameChar(text[i - 1]))) continue;
    if (WordAt(text, i, kHeaderName) && FindValue(text, i + kHeaderName.size(), true, &found)) {
      spans.push_back(found);
    }
    for (const std::string_view name : kSecretNames) {
      if (WordAt(text, i, name) && FindValue(text, i + name.size(), false, &found)) {
        spans.push_back(found);
      }
    }
    for (const std::string_view scheme : kSchemes) {
      if (WordAt(text, i, scheme) && FindCredential(text, i + scheme.size(), &found)) {
        spans.push_back(found);
      }
    }
  }
  return spans;
}

std::string Redact(std::string_view text, const std::vector<std::string>& secrets) {
  std::vector<Span> spans = SpansToHide(text, secrets);
  std::sort(spans.begin(), spans.end());
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < spans.size();) {
    // Overlapping and touching parts are hidden as one.
    auto [start, end] = spans[i];
    for (++i; i < spans.size() && spans[i].first <= end; ++i) end = std::max(end, spans[i].second);
    out.append(text.substr(copied, start - copied));
    out += "[redacted]";
    copied = end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string ResponseExcerpt(std::string_view text, const std::vector<std::string>& secrets) {
  std::string redacted = Redact(text, secrets);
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
