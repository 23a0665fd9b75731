#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docgen/kind.h"
#include "log/logger.h"

namespace google::protobuf {
class FieldDescriptor;
}  // namespace google::protobuf

namespace nimbo::docgen {

struct ExampleMember;

// A read-only view of an example result, or of one value inside it, seen the way the JSON
// output descriptions look at it: as a kind with members, elements, a referenced value or a
// scalar. A protobuf message is a "struct" whose members are its fields in declaration order,
// named by their JSON names; a singular message field is a "ptr" (null when unset), a repeated
// field a "slice", a map field a "map", an enum an "int32". A custom result value is a "struct"
// with the members it was given. A default-constructed view holds no value (kind Invalid).
// Views share ownership of the example, so they stay valid on their own.
class ExampleValue {
 public:
  ExampleValue() = default;

  static ExampleValue OfMessage(std::shared_ptr<const google::protobuf::Message> message);
  // A custom result value: `message` renders it, `members` describe its data members in order.
  static ExampleValue OfCustom(std::shared_ptr<const log::CustomGuaranteedMessage> message,
                               std::string type_name, std::vector<ExampleMember> members);
  static ExampleValue OfString(std::string text);

  docgen::Kind Kind() const;
  // The name of a struct's type: a message's full name or the custom value's given name.
  std::string TypeName() const;

  // Struct members in order.
  std::vector<ExampleMember> Members() const;
  // The length of an array, map, slice or string.
  std::size_t Len() const;
  // The element at `i` of a slice.
  ExampleValue Index(std::size_t i) const;
  // Whether a ptr refers to nothing.
  bool IsNil() const;
  // The value a ptr refers to.
  ExampleValue Elem() const;

  bool Bool() const;
  int64_t Int() const;
  uint64_t Uint() const;
  double Float() const;

  // The example message, when the view is one (the whole example or a message inside it).
  const google::protobuf::Message* AsProto() const;
  // The custom result value, when the view is one.
  const log::CustomGuaranteedMessage* AsCustom() const;

 private:
  enum class Source { kNone, kMessage, kField, kCustom, kString, kByte };

  // A repeated field's element (index >= 0) or the field itself (index -1) of `owner`.
  static ExampleValue OfField(std::shared_ptr<const google::protobuf::Message> owner,
                              const google::protobuf::FieldDescriptor* field, int index);
  // The content of a bytes field or element.
  std::string bytes() const;

  Source source_ = Source::kNone;
  // The message itself (Message) or the message holding the field (Field).
  std::shared_ptr<const google::protobuf::Message> message_;
  const google::protobuf::FieldDescriptor* field_ = nullptr;
  int index_ = -1;
  std::shared_ptr<const log::CustomGuaranteedMessage> custom_;
  std::string type_name_;
  std::shared_ptr<const std::vector<ExampleMember>> members_;
  std::string text_;
  uint8_t byte_ = 0;
};

struct ExampleMember {
  std::string name;
  ExampleValue value;
};

}  // namespace nimbo::docgen
