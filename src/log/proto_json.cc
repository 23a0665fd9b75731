#include "log/proto_json.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/json_writer.h"

namespace nimbo::log {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using Json = nlohmann::ordered_json;

// The mapping is written by reflection over the compiled-in descriptors. Protobuf's own JSON
// printer would convert every descriptor it meets into a google.protobuf.Type first, building
// descriptor.proto and its well-known types on the way; a one-page listing spent most of its
// printing time there. The texts of refusals are the printer's own.

constexpr int kMaxDepth = 64;  // nesting refused beyond this, as the printer refuses it
constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com/";
constexpr int64_t kTimestampMinSeconds = -62135596800;  // 0001-01-01T00:00:00Z
constexpr int64_t kTimestampMaxSeconds = 253402300799;  // 9999-12-31T23:59:59Z
constexpr int64_t kDurationMaxSeconds = 315576000000;   // 10,000 years
constexpr int32_t kNanosPerSecond = 1000000000;

// The value a JSON reader gets back from the number as the printer writes it: floats with 6
// significant digits, or 9 where 6 do not give the float back or the float is subnormal;
// doubles exactly. Negative zero is written "-0", which reads back as the integer 0.
double FloatAsRead(float value) {
  char buf[32];
  char* end = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, 6).ptr;
  float back = 0;
  std::from_chars(buf, end, back);
  if (std::fpclassify(value) == FP_SUBNORMAL || back != value) {
    end = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general, 9).ptr;
  }
  double read = 0;
  std::from_chars(buf, end, read);
  return read == 0 ? 0.0 : read;
}

// NaN and the infinities are no JSON numbers; the mapping writes them as strings.
Json Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value == 0 ? 0.0 : value;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t j = 0; j < 3; ++j) {
      group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0U);
    }
    for (size_t j = 0; j < 4; ++j) {
      out += j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
  }
  return out;
}

// ".500", ".000500" or ".000000005": three, six or nine digits, as few as show the value.
std::string Nanos(int32_t nanos) {
  if (nanos == 0) return "";
  if (nanos % 1000000 == 0) return fmt::format(".{:03}", nanos / 1000000);
  if (nanos % 1000 == 0) return fmt::format(".{:06}", nanos / 1000);
  return fmt::format(".{:09}", nanos);
}

// A field mask path segment in lowerCamelCase, word boundaries kept where the path already
// has capitals ("HTTPServer_id" gives "httpServerId").
std::string CamelCase(std::string_view segment) {
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  std::string out;
  bool capitalize_next = false;
  bool first_word = true;
  bool was_upper = true;
  for (size_t i = 0; i < segment.size(); ++i) {
    const char c = segment[i];
    const bool is_upper = upper(c);
    if (c == '_') {
      capitalize_next = true;
      if (!out.empty()) first_word = false;
    } else if (first_word) {
      // The first word ends at a capital after a small letter, or before one ("aB", "ABc").
      const bool ends = !out.empty() && is_upper &&
                        (!was_upper || (i + 1 < segment.size() && lower(segment[i + 1])));
      if (ends) first_word = false;
      out += ends ? c : static_cast<char>(is_upper ? c - 'A' + 'a' : c);
    } else if (capitalize_next) {
      capitalize_next = false;
      out += lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    } else {
      out += is_upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    was_upper = is_upper;
  }
  return out;
}

// A path in lowerCamelCase segment by segment; quoted map keys are kept as they are.
std::string CamelCasePath(std::string_view path) {
  std::string out;
  size_t start = 0;
  bool quoted = false;
  bool escaping = false;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (quoted) {
      if (i == path.size()) break;
      out += path[i];
      if (escaping) {
        escaping = false;
      } else if (path[i] == '\\') {
        escaping = true;
      } else if (path[i] == '"') {
        start = i + 1;
        quoted = false;
      }
      continue;
    }
    const bool boundary =
        i == path.size() || path[i] == '.' || path[i] == '(' || path[i] == ')' || path[i] == '"';
    if (!boundary) continue;
    out += CamelCase(path.substr(start, i - start));
    if (i < path.size()) out += path[i];
    start = i + 1;
    if (i < path.size() && path[i] == '"') quoted = true;
  }
  return out;
}

bool IsWrapper(std::string_view full_name) {
  static constexpr std::string_view kWrappers[] = {
      "google.protobuf.DoubleValue", "google.protobuf.FloatValue",  "google.protobuf.Int64Value",
      "google.protobuf.UInt64Value", "google.protobuf.Int32Value",  "google.protobuf.UInt32Value",
      "google.protobuf.BoolValue",   "google.protobuf.StringValue", "google.protobuf.BytesValue"};
  for (std::string_view wrapper : kWrappers) {
    if (full_name == wrapper) return true;
  }
  return false;
}

class JsonMapping {
 public:
  // `message` as its JSON value; `name` is the member it becomes, for the texts of refusals.
  Error Write(const Message& message, std::string_view name, Json& out) {
    const Descriptor& type = *message.GetDescriptor();
    const std::string& full_name = type.full_name();
    if (full_name == "google.protobuf.Timestamp") return Timestamp(message, name, out);
    if (full_name == "google.protobuf.Duration") return Duration(message, name, out);
    if (full_name == "google.protobuf.FieldMask") return FieldMask(message, out);
    if (full_name == "google.protobuf.Any") return Any(message, out);
    if (IsWrapper(full_name)) {
      Scalar(message, *type.FindFieldByNumber(1), -1, out);
      return Error();
    }
    out = Json::object();
    return Fields(message, out);
  }

 private:
  // The fields that are set, by field number, as members of `object`.
  Error Fields(const Message& message, Json& object) {
    const Reflection& reflection = *message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    reflection.ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
      if (field->is_extension()) continue;  // not part of the mapping
      Json& member = object[field->json_name()];
      if (field->is_map()) {
        if (Error error = Map(message, *field, member)) return error;
      } else if (field->is_repeated()) {
        member = Json::array();
        for (int i = 0, n = reflection.FieldSize(message, field); i < n; ++i) {
          if (Error error = Value(message, *field, i, "", member.emplace_back())) return error;
        }
      } else if (Error error = Value(message, *field, -1, field->json_name(), member)) {
        return error;
      }
    }
    return Error();
  }

  Error Map(const Message& message, const FieldDescriptor& field, Json& out) {
    const Reflection& reflection = *message.GetReflection();
    out = Json::object();
    for (int i = 0, n = reflection.FieldSize(message, &field); i < n; ++i) {
      const Message& entry = reflection.GetRepeatedMessage(message, &field, i);
      const FieldDescriptor& key_field = *field.message_type()->map_key();
      Json key;
      Scalar(entry, key_field, -1, key);
      std::string key_text = key.is_string() ? key.get<std::string>() : key.dump();
      Json& value = out[key_text];
      if (Error error = Value(entry, *field.message_type()->map_value(), -1, key_text, value)) {
        return error;
      }
    }
    return Error();
  }

  // Element `index` of a repeated field, or the singular field when `index` is -1.
  Error Value(const Message& message, const FieldDescriptor& field, int index,
              std::string_view name, Json& out) {
    if (field.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
      Scalar(message, field, index, out);
      return Error();
    }
    const Reflection& reflection = *message.GetReflection();
    const Message& value = index < 0 ? reflection.GetMessage(message, &field)
                                     : reflection.GetRepeatedMessage(message, &field, index);
    if (++depth_ > kMaxDepth) {
      return Error::Format(
          "Message too deep. Max recursion depth reached for type '{}', field '{}'",
          field.message_type()->full_name(), name);
    }
    Error error = Write(value, name, out);
    --depth_;
    return error;
  }

  static void Scalar(const Message& message, const FieldDescriptor& field, int index, Json& out) {
    const Reflection& r = *message.GetReflection();
    const bool one = index < 0;
    switch (field.cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        out = one ? r.GetInt32(message, &field) : r.GetRepeatedInt32(message, &field, index);
        break;
      case FieldDescriptor::CPPTYPE_UINT32:
        out = one ? r.GetUInt32(message, &field) : r.GetRepeatedUInt32(message, &field, index);
        break;
      case FieldDescriptor::CPPTYPE_INT64:  // quoted: a double cannot hold every value
        out = std::to_string(one ? r.GetInt64(message, &field)
                                 : r.GetRepeatedInt64(message, &field, index));
        break;
      case FieldDescriptor::CPPTYPE_UINT64:
        out = std::to_string(one ? r.GetUInt64(message, &field)
                                 : r.GetRepeatedUInt64(message, &field, index));
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        out = Number(one ? r.GetDouble(message, &field)
                         : r.GetRepeatedDouble(message, &field, index));
        break;
      case FieldDescriptor::CPPTYPE_FLOAT: {
        const float value =
            one ? r.GetFloat(message, &field) : r.GetRepeatedFloat(message, &field, index);
        out = std::isfinite(value) ? Json(FloatAsRead(value)) : Number(value);
        break;
      }
      case FieldDescriptor::CPPTYPE_BOOL:
        out = one ? r.GetBool(message, &field) : r.GetRepeatedBool(message, &field, index);
        break;
      case FieldDescriptor::CPPTYPE_ENUM: {
        const int number =
            one ? r.GetEnumValue(message, &field) : r.GetRepeatedEnumValue(message, &field, index);
        // Values this build does not know are written as numbers.
        const auto* value = field.enum_type()->FindValueByNumber(number);
        out = value != nullptr ? Json(value->name()) : Json(number);
        break;
      }
      case FieldDescriptor::CPPTYPE_STRING: {
        std::string value =
            one ? r.GetString(message, &field) : r.GetRepeatedString(message, &field, index);
        out = field.type() == FieldDescriptor::TYPE_BYTES ? Base64(value) : std::move(value);
        break;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        break;  // Value() writes messages
    }
  }

  static std::pair<int64_t, int32_t> SecondsAndNanos(const Message& message) {
    const Reflection& r = *message.GetReflection();
    const Descriptor& type = *message.GetDescriptor();
    return {r.GetInt64(message, type.FindFieldByNumber(1)),
            r.GetInt32(message, type.FindFieldByNumber(2))};
  }

  static Error Timestamp(const Message& message, std::string_view name, Json& out) {
    const auto [seconds, nanos] = SecondsAndNanos(message);
    if (seconds < kTimestampMinSeconds || seconds > kTimestampMaxSeconds) {
      return Error::Format("Timestamp seconds exceeds limit for field: {}", name);
    }
    if (nanos < 0 || nanos >= kNanosPerSecond) {
      return Error::Format("Timestamp nanos exceeds limit for field: {}", name);
    }
    const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{time - day};
    out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}Z", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                      Nanos(nanos));
    return Error();
  }

  static Error Duration(const Message& message, std::string_view name, Json& out) {
    auto [seconds, nanos] = SecondsAndNanos(message);
    if (seconds < -kDurationMaxSeconds || seconds > kDurationMaxSeconds) {
      return Error::Format("Duration seconds exceeds limit for field: {}", name);
    }
    if (nanos <= -kNanosPerSecond || nanos >= kNanosPerSecond) {
      return Error::Format("Duration nanos exceeds limit for field: {}", name);
    }
    const bool negative = seconds < 0 || (seconds == 0 && nanos < 0);
    // Seconds and nanos carry the same sign; a duration whose parts disagree has no text.
    if (seconds < 0 && nanos > 0) {
      return Error::Format("Duration nanos is non-negative, but seconds is negative for field: {}",
                           name);
    }
    if (seconds > 0 && nanos < 0) {
      return Error::Format("Duration nanos is negative, but seconds is positive for field: {}",
                           name);
    }
    out = fmt::format("{}{}{}s", negative ? "-" : "", negative ? -seconds : seconds,
                      Nanos(negative ? -nanos : nanos));
    return Error();
  }

  static Error FieldMask(const Message& message, Json& out) {
    const Reflection& r = *message.GetReflection();
    const FieldDescriptor* paths = message.GetDescriptor()->FindFieldByNumber(1);
    std::string joined;
    for (int i = 0, n = r.FieldSize(message, paths); i < n; ++i) {
      if (i > 0) joined += ',';
      joined += CamelCasePath(r.GetRepeatedString(message, paths, i));
    }
    out = std::move(joined);
    return Error();
  }

  // {"@type": url, ...the packed message's members}, or {"@type": url, "value": ...} for a
  // type with a JSON form of its own.
  Error Any(const Message& message, Json& out) {
    const Reflection& r = *message.GetReflection();
    const Descriptor& type = *message.GetDescriptor();
    const std::string url = r.GetString(message, type.FindFieldByNumber(1));
    const std::string value = r.GetString(message, type.FindFieldByNumber(2));
    out = Json::object();
    if (value.empty()) {
      if (!url.empty()) out["@type"] = url;
      return Error();
    }
    if (url.empty()) return Error::New("Invalid Any, the type_url is missing.");
    if (!std::string_view(url).starts_with(kTypeUrlPrefix)) {
      return Error::Format(
          "Invalid type URL, type URLs must be of the form 'type.googleapis.com/<typename>', "
          "got: {}",
          url);
    }
    const std::string packed_name = url.substr(kTypeUrlPrefix.size());
    const Descriptor* packed_type = type.file()->pool()->FindMessageTypeByName(packed_name);
    if (packed_type == nullptr) {
      return Error::Format("Invalid type URL, unknown type: {}", packed_name);
    }
    const Message* prototype =
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(packed_type);
    std::unique_ptr<Message> packed(prototype->New());
    if (!packed->ParseFromString(value)) {
      return Error::Format("Invalid Any, its value is no {} message.", packed_name);
    }
    out["@type"] = url;
    Json content;
    if (Error error = Write(*packed, "value", content)) return error;
    if (!content.is_object() || packed_type->full_name() == "google.protobuf.Any") {
      out["value"] = std::move(content);
    } else {
      for (auto& [key, member] : content.items()) out[key] = std::move(member);
    }
    return Error();
  }

  int depth_ = 0;
};

Error ToJsonValue(const Message& message, Json& value) {
  // Everything the tool prints goes through its loggers; the protobuf library must not write
  // its own diagnostics (say, of a packed message's text that is no UTF-8) to the streams.
  [[maybe_unused]] static const bool kSilenced = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  return JsonMapping().Write(message, "", value);
}

}  // namespace

Result<std::string> ProtoToJson(const google::protobuf::Message& message) {
  Json value;
  if (Error error = ToJsonValue(message, value)) return error;
  return text::WriteJson(value);
}

Result<std::string> ProtoToIndentedJson(const google::protobuf::Message& message) {
  Json value;
  if (Error error = ToJsonValue(message, value)) return error;
  return text::WriteIndentedJson(value);
}

}  // namespace nimbo::log
