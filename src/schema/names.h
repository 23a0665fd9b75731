#pragma once

#include <google/protobuf/descriptor.h>

#include <string>
#include <string_view>

namespace nimbo::schema {

// The member name of a schema field as the system prints it in errors and operation names:
// the field name in upper camel case (worker_connection_capacities -> WorkerConnectionCapacities).
// An underscore before a lower-case letter is dropped and the letter raised, a letter after a
// digit starts a new word, and a leading underscore becomes 'X'.
std::string MemberName(std::string_view field_name);
inline std::string MemberName(const google::protobuf::FieldDescriptor& field) {
  return MemberName(field.name());
}

// The name of an enumeration value, or its decimal digits when the number has no name.
std::string EnumValueName(const google::protobuf::EnumDescriptor& type, int number);

}  // namespace nimbo::schema
