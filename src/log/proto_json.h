#pragma once

#include <string>

#include "base/result.h"

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace nimbo::log {

// `message` in the proto3 JSON mapping (lowerCamelCase names, default values left out, enums by
// name, 64-bit integers as strings, RFC 3339 timestamps, durations like "1.5s"), compact.
Result<std::string> ProtoToJson(const google::protobuf::Message& message);

// The same mapping laid out for people: two blanks of indentation, one member or element per
// line, fields in declaration order. A message with no field set, the whole one or one inside it,
// prints as "{", an empty line, "}" at its indentation. DEL and C1 controls in texts come out as
// JSON escapes (\u007f), so that the text is safe on a terminal as it is.
Result<std::string> ProtoToIndentedJson(const google::protobuf::Message& message);

}  // namespace nimbo::log
