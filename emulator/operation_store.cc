/*
 * Keeps the long-running operations under one mutex. Start numbers and stores a new operation and
 * records in pending_ the deployment it works on. Finish and Fail mark the operation done and drop
 * it from pending_. Get hands back a copy of what is stored. Export and Import move the whole
 * contents, counter included, to and from saved state. Import checks everything before it takes
 * the lock, so a rejected import leaves the store as it was.
 */
#include "emulator/operation_store.h"

#include "emulator/echoed_text.h"

namespace nimbo::emulator {

OperationStore::Operation OperationStore::Start(const google::protobuf::Message& metadata,
                                                std::string deployment_id) {
  std::lock_guard lock(mu_);
  Operation op;
  // The increment comes first, so the first name is "operations/1" and last_number_ is the highest
  // number given out so far. Import relies on this when it rejects names above the counter.
  op.set_name("operations/" + std::to_string(++last_number_));
  op.mutable_metadata()->PackFrom(metadata);
  pending_.emplace(op.name(), std::move(deployment_id));
  // Returns a copy of the stored operation, taken while the lock is still held.
  return operations_.emplace(op.name(), op).first->second;
}

void OperationStore::Finish(const std::string& name, const google::protobuf::Message& response) {
  std::lock_guard lock(mu_);
  // at() throws std::out_of_range for a name that Start never gave out. Erasing from pending_ does
  // nothing if the name is no longer there.
  Operation& op = operations_.at(name);
  pending_.erase(name);
  op.set_done(true);
  op.mutable_response()->PackFrom(response);
}

void OperationStore::Fail(const std::string& name, int code, const std::string& message) {
  std::lock_guard lock(mu_);
  Operation& op = operations_.at(name);
  pending_.erase(name);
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

OperationStore::Contents OperationStore::Export() const {
  std::lock_guard lock(mu_);
  return {last_number_, operations_, pending_};
}

Error OperationStore::Import(Contents contents) {
  for (const auto& [name, op] : contents.operations) {
    const std::string prefix = "operations/";
    int64_t number = 0;
    // A name counts only in the form that Start produces: the prefix, then 1 to 18 digits with no
    // leading zero. With at most 18 digits the value fits in int64_t for stoll. "operations/",
    // "operations/007" and "operations/x1" are all refused.
    const bool numbered =
        name.starts_with(prefix) && name.size() > prefix.size() &&
        name.size() <= prefix.size() + 18 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos &&
        name[prefix.size()] != '0';
    if (numbered) number = std::stoll(name.substr(prefix.size()));
    // Each operation must carry its own map key as its name and have a number no higher than the
    // counter. Otherwise a later Start could give out a name that is already in use.
    if (op.name() != name || !numbered || number > contents.last_number) {
      return Error::Format("operation \"{}\" is not one of the {} operations given out",
                           Abridge(op.name()), contents.last_number);
    }
    if (!op.done() && !contents.pending.contains(name)) {
      return Error::Format("operation \"{}\" is not done but works on no deployment", name);
    }
  }
  // This is the other half of the check above: every pending entry must name an operation that
  // exists and is not done, so the two maps agree both ways.
  for (const auto& [name, id] : contents.pending) {
    auto it = contents.operations.find(name);
    if (it == contents.operations.end() || it->second.done()) {
      return Error::Format("\"{}\" is no operation that is still running", Abridge(name));
    }
  }
  // Replaces the state only after every check has passed.
  std::lock_guard lock(mu_);
  last_number_ = contents.last_number;
  operations_ = std::move(contents.operations);
  pending_ = std::move(contents.pending);
  return {};
}

}  // namespace nimbo::emulator
