#include "log/proto_json.h"

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/util/json_util.h>

#include <nlohmann/json.hpp>

#include "text/json_writer.h"

namespace nimbo::log {

Error ProtoToJson(const google::protobuf::Message& message, std::string* json) {
  // Everything the tool prints goes through its loggers; the protobuf library must not write
  // its own diagnostics to the standard streams.
  [[maybe_unused]] static const bool silenced = [] {
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  json->clear();
  const auto status = google::protobuf::util::MessageToJsonString(
      message, json, google::protobuf::util::JsonPrintOptions());
  if (!status.ok()) return Error::New(std::string(status.message()));
  return Error();
}

Error ProtoToIndentedJson(const google::protobuf::Message& message, std::string* json) {
  std::string compact;
  if (Error error = ProtoToJson(message, &compact)) return error;
  nlohmann::ordered_json value;
  try {
    // Ordered, so the members keep protobuf's declaration order.
    value = nlohmann::ordered_json::parse(compact);
  } catch (const nlohmann::json::exception& e) {
    return Error::New(e.what());
  }
  *json = value.is_object() && value.empty() ? "{\n\n}" : text::WriteIndentedJson(value);
  return Error();
}

}  // namespace nimbo::log
