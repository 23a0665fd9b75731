/*
 * Implements ExampleValue, a reflective view over protobuf examples and custom result values that
 * the JSON output descriptions are checked against. Each view records its source: a whole message,
 * a field or one repeated element inside a message, a custom value, a string, or a single byte.
 * Kind() maps the source and the field type to a kind, and the accessors dispatch on it through
 * protobuf Reflection. Walking a message goes from Members() to field views, then through Index()
 * to elements or through Elem() to a sub-message, which is again a message view. Every step shares
 * ownership of the root message.
 */
#include "docgen/example_value.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <utility>

namespace nimbo::docgen {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Bytes fields share CPPTYPE_STRING with string fields; only type() tells them apart.
bool IsBytes(const FieldDescriptor* field) { return field->type() == FieldDescriptor::TYPE_BYTES; }

}  // namespace

ExampleValue ExampleValue::OfMessage(std::shared_ptr<const Message> message) {
  ExampleValue v;
  v.source_ = Source::kMessage;
  v.message_ = std::move(message);
  return v;
}

ExampleValue ExampleValue::OfCustom(std::shared_ptr<const log::CustomGuaranteedMessage> message,
                                    std::string type_name, std::vector<ExampleMember> members) {
  ExampleValue v;
  v.source_ = Source::kCustom;
  v.custom_ = std::move(message);
  v.type_name_ = std::move(type_name);
  // The members are stored behind a shared_ptr, so copies of the view share one vector; Members()
  // still returns a copy.
  v.members_ = std::make_shared<const std::vector<ExampleMember>>(std::move(members));
  return v;
}

ExampleValue ExampleValue::OfString(std::string text) {
  ExampleValue v;
  v.source_ = Source::kString;
  v.text_ = std::move(text);
  return v;
}

ExampleValue ExampleValue::OfField(std::shared_ptr<const Message> owner,
                                   const FieldDescriptor* field, int index) {
  ExampleValue v;
  v.source_ = Source::kField;
  v.message_ = std::move(owner);
  v.field_ = field;
  v.index_ = index;
  return v;
}

docgen::Kind ExampleValue::Kind() const {
  switch (source_) {
    case Source::kNone:
      return Kind::kInvalid;
    case Source::kMessage:
    case Source::kCustom:
      return Kind::kStruct;
    case Source::kString:
      return Kind::kString;
    case Source::kByte:
      return Kind::kUint8;
    case Source::kField:
      break;
  }
  // index_ -1 means the whole field. Map fields are also repeated in protobuf, so the map check
  // must come first or maps would be reported as slices.
  if (index_ < 0 && field_->is_map()) return Kind::kMap;
  if (index_ < 0 && field_->is_repeated()) return Kind::kSlice;
  // From here on the view is a singular field or one element: a repeated int64 field is kSlice at
  // index_ -1, but its element at index_ 2 is kInt64.
  switch (field_->cpp_type()) {
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return Kind::kPtr;
    case FieldDescriptor::CPPTYPE_STRING:
      // A bytes value is a slice whose elements Index returns as kUint8 byte views.
      return IsBytes(field_) ? Kind::kSlice : Kind::kString;
    case FieldDescriptor::CPPTYPE_INT32:
    // Enums are seen through their numeric value.
    case FieldDescriptor::CPPTYPE_ENUM:
      return Kind::kInt32;
    case FieldDescriptor::CPPTYPE_INT64:
      return Kind::kInt64;
    case FieldDescriptor::CPPTYPE_UINT32:
      return Kind::kUint32;
    case FieldDescriptor::CPPTYPE_UINT64:
      return Kind::kUint64;
    case FieldDescriptor::CPPTYPE_FLOAT:
      return Kind::kFloat32;
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Kind::kFloat64;
    case FieldDescriptor::CPPTYPE_BOOL:
      return Kind::kBool;
  }
  // Reached only for a cpp_type outside the listed cases.
  return Kind::kInvalid;
}

std::string ExampleValue::TypeName() const {
  if (source_ == Source::kMessage) return message_->GetDescriptor()->full_name();
  if (source_ == Source::kCustom) return type_name_;
  // Field, string and byte views are named after their kind.
  return std::string(KindName(Kind()));
}

std::vector<ExampleMember> ExampleValue::Members() const {
  if (source_ == Source::kCustom) return *members_;
  std::vector<ExampleMember> members;
  // Only message and custom views have members; every other source yields an empty list.
  if (source_ != Source::kMessage) return members;
  const google::protobuf::Descriptor* descriptor = message_->GetDescriptor();
  members.reserve(static_cast<std::size_t>(descriptor->field_count()));
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FieldDescriptor* field = descriptor->field(i);
    // Lists every declared field, set or not, as a whole-field view named by its JSON name; field
    // project_name, for example, becomes "projectName".
    members.push_back({field->json_name(), OfField(message_, field, -1)});
  }
  return members;
}

std::string ExampleValue::bytes() const {
  const Reflection* reflection = message_->GetReflection();
  // A singular field (index -1) or one element of the repeated field.
  if (index_ < 0) return reflection->GetString(*message_, field_);
  return reflection->GetRepeatedString(*message_, field_, index_);
}

std::size_t ExampleValue::Len() const {
  switch (Kind()) {
    case Kind::kString:
      // A string-kind view is either a plain string held in text_ or a string field or element
      // read through Reflection.
      if (source_ == Source::kString) return text_.size();
      return bytes().size();
    case Kind::kMap:
      // For a map, FieldSize counts the entries.
      return static_cast<std::size_t>(message_->GetReflection()->FieldSize(*message_, field_));
    case Kind::kSlice:
      // A singular bytes field or one bytes element counts its bytes; a repeated bytes field at
      // index -1 falls through to FieldSize and counts its elements.
      if (IsBytes(field_) && (index_ >= 0 || !field_->is_repeated())) return bytes().size();
      return static_cast<std::size_t>(message_->GetReflection()->FieldSize(*message_, field_));
    default:
      // Structs, ptrs and scalars report length 0.
      return 0;
  }
}

ExampleValue ExampleValue::Index(std::size_t i) const {
  // Any view that is not a slice yields an empty, invalid view.
  if (Kind() != Kind::kSlice) return ExampleValue();
  if (IsBytes(field_) && (index_ >= 0 || !field_->is_repeated())) {
    ExampleValue v;
    v.source_ = Source::kByte;
    // at() throws std::out_of_range when i is not below the byte count.
    v.byte_ = static_cast<uint8_t>(bytes().at(i));
    return v;
  }
  return OfField(message_, field_, static_cast<int>(i));
}

bool ExampleValue::IsNil() const {
  if (Kind() != Kind::kPtr) return false;
  // An element of a repeated message field is never nil; a singular message field is nil when
  // HasField reports it unset.
  return index_ < 0 && !message_->GetReflection()->HasField(*message_, field_);
}

ExampleValue ExampleValue::Elem() const {
  if (Kind() != Kind::kPtr || IsNil()) return ExampleValue();
  const Reflection* reflection = message_->GetReflection();
  const Message& target = index_ < 0 ? reflection->GetMessage(*message_, field_)
                                     : reflection->GetRepeatedMessage(*message_, field_, index_);
  // Shares ownership of the whole example while pointing at the sub-message.
  return OfMessage(std::shared_ptr<const Message>(message_, &target));
}

bool ExampleValue::Bool() const {
  // A view of any other kind reads as false.
  if (Kind() != Kind::kBool) return false;
  const Reflection* r = message_->GetReflection();
  return index_ < 0 ? r->GetBool(*message_, field_) : r->GetRepeatedBool(*message_, field_, index_);
}

int64_t ExampleValue::Int() const {
  // Int reads only int32, enum and int64 fields; byte views go through Uint, and any other source
  // or type gives 0.
  if (source_ != Source::kField) return 0;
  const Reflection* r = message_->GetReflection();
  switch (field_->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return index_ < 0 ? r->GetInt32(*message_, field_)
                        : r->GetRepeatedInt32(*message_, field_, index_);
    case FieldDescriptor::CPPTYPE_ENUM:
      return index_ < 0 ? r->GetEnumValue(*message_, field_)
                        : r->GetRepeatedEnumValue(*message_, field_, index_);
    case FieldDescriptor::CPPTYPE_INT64:
      return index_ < 0 ? r->GetInt64(*message_, field_)
                        : r->GetRepeatedInt64(*message_, field_, index_);
    default:
      return 0;
  }
}

uint64_t ExampleValue::Uint() const {
  // A byte view, produced by Index on a bytes value, returns its byte.
  if (source_ == Source::kByte) return byte_;
  if (source_ != Source::kField) return 0;
  const Reflection* r = message_->GetReflection();
  switch (field_->cpp_type()) {
    case FieldDescriptor::CPPTYPE_UINT32:
      return index_ < 0 ? r->GetUInt32(*message_, field_)
                        : r->GetRepeatedUInt32(*message_, field_, index_);
    case FieldDescriptor::CPPTYPE_UINT64:
      return index_ < 0 ? r->GetUInt64(*message_, field_)
                        : r->GetRepeatedUInt64(*message_, field_, index_);
    default:
      return 0;
  }
}

double ExampleValue::Float() const {
  // Only float and double fields give a value; every other view gives 0.
  if (source_ != Source::kField) return 0;
  const Reflection* r = message_->GetReflection();
  switch (field_->cpp_type()) {
    case FieldDescriptor::CPPTYPE_FLOAT:
      return index_ < 0 ? r->GetFloat(*message_, field_)
                        : r->GetRepeatedFloat(*message_, field_, index_);
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return index_ < 0 ? r->GetDouble(*message_, field_)
                        : r->GetRepeatedDouble(*message_, field_, index_);
    default:
      return 0;
  }
}

const Message* ExampleValue::AsProto() const {
  // Only message views return the message; a field holding a message returns null until it is
  // reached through Elem().
  return source_ == Source::kMessage ? message_.get() : nullptr;
}

const log::CustomGuaranteedMessage* ExampleValue::AsCustom() const {
  // Null for every source except a custom value.
  return source_ == Source::kCustom ? custom_.get() : nullptr;
}

}  // namespace nimbo::docgen
