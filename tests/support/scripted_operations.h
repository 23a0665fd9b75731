#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/error.h"
#include "google/longrunning/operations.pb.h"
#include "results/operation_poller.h"

namespace nimbo::testing {

// Answers each poll with the next scripted operation or failure, recording the names asked for.
class ScriptedOperations : public results::OperationsClient {
 public:
  std::vector<std::variant<google::longrunning::Operation, Error>> answers;
  std::vector<std::string> names;

  Error GetOperation(grpc::ClientContext*, const google::longrunning::GetOperationRequest& request,
                     google::longrunning::Operation* response) override {
    const auto& answer = answers.at(names.size());
    names.push_back(request.name());
    if (const Error* err = std::get_if<Error>(&answer)) return *err;
    *response = std::get<google::longrunning::Operation>(answer);
    return Error();
  }
};

// An operation that is not done yet.
inline google::longrunning::Operation Pending(const std::string& name) {
  google::longrunning::Operation op;
  op.set_name(name);
  return op;
}

}  // namespace nimbo::testing
