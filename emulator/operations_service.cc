/*
 * Answers GetOperation from the shared OperationStore. The fault injector sees each call first and
 * may turn it into a failure status.
 */
#include "emulator/operations_service.h"

#include <fmt/format.h>

#include "emulator/echoed_text.h"

namespace nimbo::emulator {

grpc::Status OperationsServiceImpl::GetOperation(
    grpc::ServerContext* context, const google::longrunning::GetOperationRequest* request,
    google::longrunning::Operation* response) {
  // An injected fault ends the call before the store is read.
  if (grpc::Status injected = faults_.Before(context, "GetOperation"); !injected.ok()) {
    return injected;
  }
  std::optional<google::longrunning::Operation> op = operations_.Get(request->name());
  if (!op) {
    return grpc::Status(grpc::StatusCode::NOT_FOUND,
                        fmt::format("operation \"{}\" not found", Abridge(request->name())));
  }
  *response = std::move(*op);
  return grpc::Status::OK;
}

}  // namespace nimbo::emulator
