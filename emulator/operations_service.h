#pragma once

#include "emulator/operation_store.h"
#include "google/longrunning/operations.grpc.pb.h"

namespace nimbo::emulator {

// google.longrunning.Operations for the operations this service started.
class OperationsServiceImpl final : public google::longrunning::Operations::Service {
 public:
  explicit OperationsServiceImpl(const OperationStore& operations) : operations_(operations) {}

  // NOT_FOUND for names it never gave out.
  grpc::Status GetOperation(grpc::ServerContext*, const google::longrunning::GetOperationRequest*,
                            google::longrunning::Operation*) override;

 private:
  const OperationStore& operations_;
};

}  // namespace nimbo::emulator
