#include "emulator/operation_store.h"

namespace nimbo::emulator {

OperationStore::Operation OperationStore::Start(const google::protobuf::Message& metadata) {
  std::lock_guard lock(mu_);
  Operation op;
  op.set_name("operations/" + std::to_string(++last_number_));
  op.mutable_metadata()->PackFrom(metadata);
  return operations_.emplace(op.name(), op).first->second;
}

void OperationStore::Finish(const std::string& name, const google::protobuf::Message& response) {
  std::lock_guard lock(mu_);
  Operation& op = operations_.at(name);
  op.set_done(true);
  op.mutable_response()->PackFrom(response);
}

void OperationStore::Fail(const std::string& name, int code, const std::string& message) {
  std::lock_guard lock(mu_);
  Operation& op = operations_.at(name);
  op.set_done(true);
  op.mutable_error()->set_code(code);
  op.mutable_error()->set_message(message);
}

std::optional<OperationStore::Operation> OperationStore::Get(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = operations_.find(name);
  if (it == operations_.end()) return std::nullopt;
  return it->second;
}

}  // namespace nimbo::emulator
