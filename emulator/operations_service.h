#pragma once

#include "emulator/faults.h"
#include "emulator/operation_store.h"
#include "google/longrunning/operations.grpc.pb.h"

namespace nimbo::emulator {

// google.longrunning.Operations for the operations this service started, after the faults
// asked for.
class OperationsServiceImpl final : public google::longrunning::Operations::Service {
 public:
  OperationsServiceImpl(const OperationStore& operations, Faults& faults)
      : operations_(operations), faults_(faults) {}

  // NOT_FOUND for names it never gave out.
  grpc::Status GetOperation(grpc::ServerContext*, const google::longrunning::GetOperationRequest*,
                            google::longrunning::Operation*) override;

 private:
  const OperationStore& operations_;
  Faults& faults_;
};

}  // namespace nimbo::emulator
