#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace nimbo::text {

// The tool's JSON encoding, the one scripts reading `--json` output rely on:
// - object keys sorted by bytes at every level (WriteJson) or kept in the value's order
//   (WriteIndentedJson);
// - strings escaped with \" \\ \n \r \t, other control characters and < > & U+2028 U+2029 as
//   \u00XX-style escapes, every byte of invalid UTF-8 as \ufffd;
// - every number treated as a double and written in its shortest round-trip form: plain
//   decimal notation (100, -5, 1.5) unless its magnitude is below 1e-6 or at least 1e21,
//   then exponent notation (1e+21, 1.5e-7).

// Compact: no blanks between tokens, keys sorted by bytes.
std::string WriteJson(const nlohmann::json& value);

// Compact, members in the value's own order.
std::string WriteJson(const nlohmann::ordered_json& value);

// Indented by two blanks, one member or element per line, ": " after keys, members in the
// value's own order: the layout people read on a terminal. An empty object is written over three
// lines, "{", an empty line and "}" at the object's indentation; an empty array as []. Strings
// escape DEL and the C1 controls (U+0080 to U+009F) as well, as \u007f and \u0085, so that the
// text holds no control character but its own line breaks and stays JSON.
std::string WriteIndentedJson(const nlohmann::ordered_json& value);

// Which characters a JSON string escapes beyond what JSON requires (the quote, the backslash and
// the controls below U+0020).
enum class JsonEscapes {
  kRequired,  // nothing more: every other byte is copied, bytes that are no UTF-8 included
  kScripts,   // < > & U+2028 U+2029, so that the text may sit in a script or a page; bytes that
              // are no UTF-8 become \ufffd
  kTerminal,  // those, and DEL and the C1 controls, which a terminal may act on
};

// `text` as a quoted JSON string.
std::string EscapeJsonString(std::string_view text, JsonEscapes escapes = JsonEscapes::kScripts);

// `value` as a JSON number; NaN and infinities are not JSON and must not be passed.
std::string FormatJsonNumber(double value);

}  // namespace nimbo::text
