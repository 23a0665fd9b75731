/*
 * Converts the saved state to and from the state file's JSON text, and reads that file. Protobuf
 * messages go through protobuf's JSON printer and parser as text, while nlohmann::json builds and
 * reads the surrounding object. ParseState checks the format number first and then reads each
 * field. It rejects messages that do not fit their type, deployment ids that are not numbers, and
 * duplicate ids or operation names.
 */
#include "emulator/state_file.h"

#include <google/protobuf/util/json_util.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/file_read.h"

namespace nimbo::emulator {
namespace {

using nlohmann::json;

constexpr int kFormat = 1;

json ToJson(const google::protobuf::Message& message) {
  std::string text;
  google::protobuf::util::JsonPrintOptions options;
  // Field names come out in lowerCamelCase, the proto3 JSON form.
  options.preserve_proto_field_names = false;
  // Every type these messages hold is linked in, so printing cannot fail.
  (void)google::protobuf::util::MessageToJsonString(message, &text, options);
  return json::parse(text);
}

// Fills `message` from a JSON value; false when it does not fit the message's type.
template <typename M>
Result<M> FromJson(const json& value, const char* what) {
  M message;
  // The value is written back to text because protobuf's parser reads only strings.
  auto status = google::protobuf::util::JsonStringToMessage(value.dump(), &message);
  if (!status.ok()) return Error::Format("{}: {}", what, std::string(status.message()));
  return message;
}

}  // namespace

std::string FormatState(const SavedState& state) {
  json out = json::object();
  out["format"] = kFormat;
  out["lastDeploymentId"] = state.deployments.last_id;
  json deployments = json::array();
  for (const auto& [id, d] : state.deployments.deployments) deployments.push_back(ToJson(d));
  out["deployments"] = std::move(deployments);
  out["lastOperationNumber"] = state.operations.last_number;
  json operations = json::array();
  for (const auto& [name, op] : state.operations.operations) operations.push_back(ToJson(op));
  out["operations"] = std::move(operations);
  out["pending"] = state.operations.pending;
  return out.dump(2) + "\n";
}

Result<SavedState> ParseState(std::string_view text) {
  // Without exceptions, bad text gives a discarded value instead of throwing.
  const json in = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (in.is_discarded()) return Error::New("it is not JSON");
  // The object check comes first because value() on a non-object throws; a missing format reads as
  // null and fails the comparison.
  if (!in.is_object() || in.value("format", json()) != kFormat) {
    return Error::Format("it is not a state of format {}", kFormat);
  }
  SavedState state;
  try {
    // at() throws on a missing key and get() on a wrong type; the catch below turns both into one
    // error.
    state.deployments.last_id = in.at("lastDeploymentId").get<int64_t>();
    for (const json& value : in.at("deployments")) {
      Result<DeploymentStore::Deployment> d =
          FromJson<DeploymentStore::Deployment>(value, "a deployment");
      if (!d.ok()) return d.error();
      int64_t id = 0;
      try {
        // The map key is the number in the id string; stoll throws on text with no leading number
        // or a number out of range.
        id = std::stoll(d->id());
      } catch (const std::exception&) {
        return Error::Format("a deployment has the id \"{}\"", d->id());
      }
      if (!state.deployments.deployments.emplace(id, *std::move(d)).second) {
        return Error::Format("two deployments have the id {}", id);
      }
    }
    state.operations.last_number = in.at("lastOperationNumber").get<int64_t>();
    for (const json& value : in.at("operations")) {
      Result<OperationStore::Operation> op =
          FromJson<OperationStore::Operation>(value, "an operation");
      if (!op.ok()) return op.error();
      const std::string name = op->name();
      if (!state.operations.operations.emplace(name, *std::move(op)).second) {
        return Error::Format("two operations are named \"{}\"", name);
      }
    }
    state.operations.pending = in.at("pending").get<std::map<std::string, std::string>>();
  } catch (const json::exception& e) {
    return Error::Format("it does not hold a state: {}", e.what());
  }
  return state;
}

Result<std::optional<SavedState>> ReadStateFile(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so only a path with nothing at all there counts as no
  // file; the error_code form keeps the call from throwing.
  if (std::filesystem::symlink_status(path, error).type() ==
      std::filesystem::file_type::not_found) {
    return std::optional<SavedState>();
  }
  Result<std::string> text = ReadWholeFile(path);
  if (!text.ok()) return Error::Format("cannot read the state file: {}", text.error());
  Result<SavedState> state = ParseState(*text);
  if (!state.ok()) {
    return Error::Format(
        "the state file {} does not hold a state of nimbo-emulator ({}); it is "
        "left as it is",
        path, state.error());
  }
  return std::optional<SavedState>(*std::move(state));
}

}  // namespace nimbo::emulator
