#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"
#include "google/longrunning/operations.pb.h"

namespace nimbo::emulator {

// The long-running operations that the service started, by name ("operations/<number>"), safe
// for concurrent use. Operations are kept after they finish so a client may poll late.
class OperationStore {
 public:
  using Operation = google::longrunning::Operation;

  // A new operation, not done, with the metadata, that works on the deployment with the id;
  // returns it as stored.
  Operation Start(const google::protobuf::Message& metadata, std::string deployment_id);

  // Marks the operation done with the response (packed in an Any) or with an error status.
  void Finish(const std::string& name, const google::protobuf::Message& response);
  void Fail(const std::string& name, int code, const std::string& message);

  std::optional<Operation> Get(const std::string& name) const;

  // Everything the store holds, as it is saved: the last number given out, the operations, and
  // for those not done the id of the deployment each works on.
  struct Contents {
    int64_t last_number = 0;
    std::map<std::string, Operation> operations;
    std::map<std::string, std::string> pending;
  };
  Contents Export() const;
  // Replaces everything by saved contents, unless they could not have come from a store (a name
  // that is not the operation's own or not below the last number, an operation not done that
  // works on no deployment). The error says which.
  Error Import(Contents contents);

 private:
  mutable std::mutex mu_;
  int64_t last_number_ = 0;
  std::map<std::string, Operation> operations_;
  std::map<std::string, std::string> pending_;
};

}  // namespace nimbo::emulator
