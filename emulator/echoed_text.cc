/*
 * Abridge counts UTF-8 code points with DecodeRune and cuts text at kMaxEchoedChars. AbridgeTexts
 * walks a message by reflection, abridges each string field, and recurses into nested messages.
 */
#include "emulator/echoed_text.h"

#include <google/protobuf/descriptor.h>

#include "text/utf8.h"

namespace nimbo::emulator {

std::string Abridge(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t chars = 0; end < text.size(); ++chars) {
    // The check comes before decoding, so text of exactly 64 characters leaves the loop and is
    // returned whole. With 70 ASCII characters, it returns the first 64 bytes and "…".
    if (chars == kMaxEchoedChars) return std::string(text.substr(0, end)) + "…";
    std::size_t width = 0;
    text::DecodeRune(text.substr(end), &width);
    end += width;
  }
  return std::string(text);
}

void AbridgeTexts(google::protobuf::Message* message) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Reflection& reflection = *message->GetReflection();
  const google::protobuf::Descriptor& type = *message->GetDescriptor();
  for (int i = 0; i < type.field_count(); ++i) {
    const FieldDescriptor* field = type.field(i);
    if (field->type() == FieldDescriptor::TYPE_STRING) {
      if (field->is_repeated()) {
        for (int j = 0, n = reflection.FieldSize(*message, field); j < n; ++j) {
          reflection.SetRepeatedString(message, field, j,
                                       Abridge(reflection.GetRepeatedString(*message, field, j)));
        }
      } else if (!field->has_presence() || reflection.HasField(*message, field)) {
        reflection.SetString(message, field, Abridge(reflection.GetString(*message, field)));
      }
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      if (field->is_repeated()) {
        for (int j = 0, n = reflection.FieldSize(*message, field); j < n; ++j) {
          AbridgeTexts(reflection.MutableRepeatedMessage(message, field, j));
        }
      } else if (reflection.HasField(*message, field)) {
        AbridgeTexts(reflection.MutableMessage(message, field));
      }
    }
  }
}

}  // namespace nimbo::emulator
