#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"
#include "emulator/deployment_store.h"
#include "emulator/faults.h"
#include "emulator/operation_store.h"
#include "emulator/state_keeper.h"
#include "emulator/timer_queue.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.grpc.pb.h"

namespace nimbo::emulator {

// The largest request the service takes, gRPC's default receive limit. Larger ones get
// RESOURCE_EXHAUSTED in the service's own words (the server reads up to a bigger transport limit
// so that it can say why and log the call).
inline constexpr size_t kMaxRequestBytes = 4 << 20;

// DeploymentService over the in-memory stores. Every call first meets the faults it was asked
// to show (latency, injected failure), then the request is checked against the size limit and
// its schema's validation rules (INVALID_ARGUMENT with the validation error's text). Every
// change goes through `state`. Create and delete answer with an operation that finishes after
// `operation_delay`, its response the Deployment as the operation left it (or the injected
// operation failure, which leaves the deployment in ERROR).
class DeploymentServiceImpl final
    : public corvane::gridara::deployment::v1alpha1::DeploymentService::Service {
 public:
  DeploymentServiceImpl(DeploymentStore& deployments, OperationStore& operations,
                        StateKeeper& state, Faults& faults, TimerQueue& timers,
                        std::chrono::nanoseconds operation_delay)
      : deployments_(deployments),
        operations_(operations),
        state_(state),
        faults_(faults),
        timers_(timers),
        operation_delay_(operation_delay) {}

  // Has the operations that a saved state left running finish after `operation_delay`.
  void ResumePending();

  grpc::Status ListDeployments(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::ListDeploymentsRequest*,
      corvane::gridara::deployment::v1alpha1::ListDeploymentsResponse*) override;
  grpc::Status GetDeployment(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::GetDeploymentRequest*,
      corvane::gridara::deployment::v1alpha1::GetDeploymentResponse*) override;
  grpc::Status GetRunningDeploymentByName(
      grpc::ServerContext*,
      const corvane::gridara::deployment::v1alpha1::GetRunningDeploymentByNameRequest*,
      corvane::gridara::deployment::v1alpha1::GetDeploymentResponse*) override;
  grpc::Status CreateDeployment(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::CreateDeploymentRequest*,
      google::longrunning::Operation*) override;
  grpc::Status DeleteDeployment(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::DeleteDeploymentRequest*,
      google::longrunning::Operation*) override;
  grpc::Status UpdateDeployment(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::UpdateDeploymentRequest*,
      corvane::gridara::deployment::v1alpha1::UpdateDeploymentResponse*) override;
  grpc::Status StopDeployment(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::StopDeploymentRequest*,
      corvane::gridara::deployment::v1alpha1::StopDeploymentResponse*) override;
  grpc::Status SetDeploymentWorkerFlags(
      grpc::ServerContext*,
      const corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerFlagsRequest*,
      corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerFlagsResponse*) override;
  grpc::Status SetDeploymentTags(
      grpc::ServerContext*, const corvane::gridara::deployment::v1alpha1::SetDeploymentTagsRequest*,
      corvane::gridara::deployment::v1alpha1::SetDeploymentTagsResponse*) override;
  grpc::Status SetDeploymentWorkerCapacities(
      grpc::ServerContext*,
      const corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerCapacitiesRequest*,
      corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerCapacitiesResponse*) override;
  grpc::Status SetDeploymentWorkerRateLimits(
      grpc::ServerContext*,
      const corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerRateLimitsRequest*,
      corvane::gridara::deployment::v1alpha1::SetDeploymentWorkerRateLimitsResponse*) override;

 private:
  // The faults of `method`, then the request's checks.
  grpc::Status Begin(grpc::ServerContext* context, const std::string& method,
                     const google::protobuf::Message& request);

  // Finishes the create or delete operation after the delay: with the deployment that starting
  // or stopping the deployment with the id gives, or with the status of its error.
  void FinishLater(const google::longrunning::Operation& operation, const std::string& id);

  DeploymentStore& deployments_;
  OperationStore& operations_;
  StateKeeper& state_;
  Faults& faults_;
  TimerQueue& timers_;
  std::chrono::nanoseconds operation_delay_;
};

}  // namespace nimbo::emulator
