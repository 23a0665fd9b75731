#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "google/longrunning/operations.pb.h"

namespace nimbo::emulator {

// The long-running operations that the service started, by name ("operations/<number>"), safe
// for concurrent use. Operations are kept after they finish so a client may poll late.
class OperationStore {
 public:
  using Operation = google::longrunning::Operation;

  // A new operation, not done, with the metadata; returns it as stored.
  Operation Start(const google::protobuf::Message& metadata);

  // Marks the operation done with the response (packed in an Any) or with an error status.
  void Finish(const std::string& name, const google::protobuf::Message& response);
  void Fail(const std::string& name, int code, const std::string& message);

  std::optional<Operation> Get(const std::string& name) const;

 private:
  mutable std::mutex mu_;
  int64_t last_number_ = 0;
  std::map<std::string, Operation> operations_;
};

}  // namespace nimbo::emulator
