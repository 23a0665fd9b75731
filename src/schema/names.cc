/*
 * Turns schema field names into upper camel case member names and names enumeration values by
 * number; MemberName walks the field name once, copying each word with its first letter raised.
 */
#include "schema/names.h"

namespace nimbo::schema {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string MemberName(std::string_view field_name) {
  std::string out;
  out.reserve(field_name.size() + 1);
  size_t i = 0;
  if (!field_name.empty() && field_name[0] == '_') {
    out += 'X';
    i = 1;
  }
  for (; i < field_name.size(); ++i) {
    char c = field_name[i];
    // Only an underscore before a lower-case letter is dropped; any other underscore is kept, so
    // "field_1a" gives "Field_1A" and "already_Upper" keeps its underscore.
    if (c == '_' && i + 1 < field_name.size() && IsLower(field_name[i + 1])) continue;
    if (IsDigit(c)) {
      out += c;
      continue;
    }
    // A new word: raise its first letter and keep the lower-case letters that follow.
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
    out += c;
    while (i + 1 < field_name.size() && IsLower(field_name[i + 1])) out += field_name[++i];
  }
  return out;
}

std::string EnumValueName(const google::protobuf::EnumDescriptor& type, int number) {
  const google::protobuf::EnumValueDescriptor* value = type.FindValueByNumber(number);
  return value != nullptr ? value->name() : std::to_string(number);
}

}  // namespace nimbo::schema
