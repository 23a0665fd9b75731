/*
 * Serializes nlohmann JSON values to text with control over which characters are escaped.
 * AppendEscaped writes one quoted string under a JsonEscapes mode, and two recursive walkers build
 * the output around it: AppendCompact, with no white space and kScripts escaping, for WriteJson,
 * and AppendIndented, with two-space indentation and kTerminal escaping, for WriteIndentedJson.
 * Every number goes through FormatJsonNumber as a double.
 */
#include "text/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "text/utf8.h"

namespace nimbo::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(unsigned code, std::string& out) {
  out += "\\u00";
  out += kHex[code >> 4];
  out += kHex[code & 0xF];
}

// kRequired escapes only what JSON itself demands and copies bytes from 0x80 up unchecked; the
// other modes check UTF-8 and also escape <, > and &.
void AppendEscaped(std::string_view text, JsonEscapes escapes, std::string& out) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          // Control characters, and the characters that would let a value close an HTML tag.
          if (c < 0x20 ||
              (escapes != JsonEscapes::kRequired && (c == '<' || c == '>' || c == '&')) ||
              (c == 0x7F && escapes == JsonEscapes::kTerminal)) {
            AppendUnicodeEscape(c, out);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    if (escapes == JsonEscapes::kRequired) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t length = ValidRuneLength(text.substr(i));
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    // U+2028 and U+2029 end a line in JavaScript.
    if (sequence == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (sequence == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else if (escapes == JsonEscapes::kTerminal && sequence[0] == '\xC2' &&
               static_cast<unsigned char>(sequence[1]) <= 0x9F) {
      AppendUnicodeEscape(static_cast<unsigned char>(sequence[1]), out);  // U+0080 to U+009F
    } else {
      out += sequence;
    }
    i += length;
  }
  out += '"';
}

// Integers are formatted through double as well, so 3 is written as 3; null and any other type
// write null.
template <typename Json>
void AppendScalar(const Json& value, JsonEscapes escapes, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      AppendEscaped(value.template get_ref<const typename Json::string_t&>(), escapes, out);
      break;
    case nlohmann::json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      out += FormatJsonNumber(value.template get<double>());
      break;
    default:
      out += "null";
  }
}

// Members in the value's own order: for nlohmann::json, a std::map<std::string> compares bytes.
template <typename Json>
void AppendCompact(const Json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ',';
      first = false;
      AppendEscaped(key, JsonEscapes::kScripts, out);
      out += ':';
      AppendCompact(member, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ',';
      first = false;
      AppendCompact(element, out);
    }
    out += ']';
  } else {
    AppendScalar(value, JsonEscapes::kScripts, out);
  }
}

// Each level indents two spaces past its parent, and keys are followed by a colon and one space.
void AppendIndented(const nlohmann::ordered_json& value, int depth, std::string& out) {
  const bool object = value.is_object();
  if (!object && !value.is_array()) {
    AppendScalar(value, JsonEscapes::kTerminal, out);
    return;
  }
  if (value.empty()) {
    // An empty object keeps the three lines of a message with no field set.
    if (object) {
      // At depth 1 this writes the opening brace, a blank line and a closing brace indented two
      // spaces.
      out += "{\n\n";
      out.append(2 * depth, ' ');
      out += '}';
    } else {
      out += "[]";
    }
    return;
  }
  const std::string inner(2 * (depth + 1), ' ');
  out += object ? "{\n" : "[\n";
  bool first = true;
  for (const auto& [key, member] : value.items()) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    if (object) {
      AppendEscaped(key, JsonEscapes::kTerminal, out);
      out += ": ";
    }
    AppendIndented(member, depth + 1, out);
  }
  // The closing bracket sits on its own line at the parent's indentation.
  out += '\n';
  out.append(2 * depth, ' ');
  out += object ? '}' : ']';
}

}  // namespace

// Both overloads share the compact writer and differ only in the member order their value type
// keeps.
std::string WriteJson(const nlohmann::json& value) {
  std::string out;
  AppendCompact(value, out);
  return out;
}

std::string WriteJson(const nlohmann::ordered_json& value) {
  std::string out;
  AppendCompact(value, out);
  return out;
}

std::string WriteIndentedJson(const nlohmann::ordered_json& value) {
  std::string out;
  AppendIndented(value, 0, out);
  return out;
}

std::string EscapeJsonString(std::string_view text, JsonEscapes escapes) {
  std::string out;
  AppendEscaped(text, escapes, out);
  return out;
}

std::string FormatJsonNumber(double value) {
  // The shortest round-trip digits come from the scientific form d.ddde±XX; the notation
  // is then chosen by magnitude and the digits laid out again.
  char buf[64];
  // No precision is given, so to_chars writes the shortest digits that read back as the same
  // double.
  const auto result = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<size_t>(result.ptr - buf));
  const size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  // The exponent text is signed with at least two digits, such as +03 or -07, which atoi reads as
  // 3 or -7.
  const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

  std::string out;
  if (mantissa.starts_with('-')) {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }

  const double magnitude = std::fabs(value);
  // Zero and magnitudes from 1e-6 up to, but not including, 1e21 are written in plain notation.
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    // 1.5e22 gives digits 15 and is written 1.5e+22.
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    // The exponent is written without zero padding: 1e+21, 1e-7.
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
  }

  // 1234.5 gives digits 12345 and exponent 3, so point is 4 and one digit follows the decimal
  // point.
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // 0.000123 has exponent -4 and point -3, so the text is 0., three zeros, then 123.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(point));
    out += '.';
    out.append(digits, static_cast<size_t>(point));
  }
  return out;
}

}  // namespace nimbo::text
