#include "emulator/operations_service.h"

#include <fmt/format.h>

namespace nimbo::emulator {

grpc::Status OperationsServiceImpl::GetOperation(
    grpc::ServerContext*, const google::longrunning::GetOperationRequest* request,
    google::longrunning::Operation* response) {
  std::optional<google::longrunning::Operation> op = operations_.Get(request->name());
  if (!op) {
    return grpc::Status(grpc::StatusCode::NOT_FOUND,
                        fmt::format("operation \"{}\" not found", request->name()));
  }
  *response = std::move(*op);
  return grpc::Status::OK;
}

}  // namespace nimbo::emulator
