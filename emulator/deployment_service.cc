#include "emulator/deployment_service.h"

#include <utility>

#include "emulator/deployment_filter.h"
#include "emulator/status_error.h"
#include "schema/validate.h"

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
using google::longrunning::Operation;
using grpc::ServerContext;
using grpc::Status;

// The size limit first, then the schema's validation rules.
Status CheckRequest(const google::protobuf::Message& request) {
  size_t size = request.ByteSizeLong();
  if (size > kMaxRequestBytes) {
    return Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                  fmt::format("request of {} bytes is larger than the {} bytes (4 MiB) this "
                              "service accepts",
                              size, kMaxRequestBytes));
  }
  if (Error error = schema::Validate(request)) {
    return Status(grpc::StatusCode::INVALID_ARGUMENT, error.text());
  }
  return Status::OK;
}

// Answers with the value of a result, or with the status of its error.
template <typename T>
Status Answer(Result<T> result, T* answer) {
  if (!result.ok()) return ToGrpcStatus(result.error());
  *answer = std::move(*result);
  return Status::OK;
}

}  // namespace

void DeploymentServiceImpl::FinishLater(const std::string& operation,
                                        std::function<Result<dep::Deployment>()> step) {
  // The task holds the stores, never the service: the timer queue may outlive the service
  // (its owner destroys the services first), never the stores.
  timers_.RunAfter(operation_delay_,
                   [&operations = operations_, operation, step = std::move(step)] {
                     const Result<dep::Deployment> deployment = step();
                     if (Status status = ToGrpcStatus(deployment.error()); !status.ok()) {
                       operations.Fail(operation, status.error_code(), status.error_message());
                     } else {
                       operations.Finish(operation, *deployment);
                     }
                   });
}

Status DeploymentServiceImpl::ListDeployments(ServerContext*,
                                              const dep::ListDeploymentsRequest* request,
                                              dep::ListDeploymentsResponse* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return Answer(deployments_.List(*request), response);
}

Status DeploymentServiceImpl::GetDeployment(ServerContext*,
                                            const dep::GetDeploymentRequest* request,
                                            dep::GetDeploymentResponse* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  Status status = Answer(deployments_.Get(request->project_name(), request->id()),
                         response->mutable_deployment());
  if (status.ok()) ApplyView(request->view(), response->mutable_deployment());
  return status;
}

Status DeploymentServiceImpl::GetRunningDeploymentByName(
    ServerContext*, const dep::GetRunningDeploymentByNameRequest* request,
    dep::GetDeploymentResponse* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return Answer(deployments_.GetActiveByName(request->project_name(), request->deployment_name()),
                response->mutable_deployment());
}

Status DeploymentServiceImpl::CreateDeployment(ServerContext*,
                                               const dep::CreateDeploymentRequest* request,
                                               Operation* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  const Result<dep::Deployment> created = deployments_.Create(request->deployment());
  if (!created.ok()) return ToGrpcStatus(created.error());
  *response = operations_.Start(dep::CreateDeploymentMetadata());
  FinishLater(response->name(),
              [&store = deployments_, id = created->id()] { return store.FinishStart(id); });
  return Status::OK;
}

Status DeploymentServiceImpl::DeleteDeployment(ServerContext*,
                                               const dep::DeleteDeploymentRequest* request,
                                               Operation* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  if (Error error = deployments_.BeginDelete(request->id())) return ToGrpcStatus(error);
  *response = operations_.Start(dep::DeleteDeploymentMetadata());
  FinishLater(response->name(),
              [&store = deployments_, id = request->id()] { return store.FinishDelete(id); });
  return Status::OK;
}

Status DeploymentServiceImpl::UpdateDeployment(ServerContext*,
                                               const dep::UpdateDeploymentRequest* request,
                                               dep::UpdateDeploymentResponse* response) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return Answer(deployments_.Update(request->deployment(), request->update_mask()),
                response->mutable_deployment());
}

Status DeploymentServiceImpl::StopDeployment(ServerContext*,
                                             const dep::StopDeploymentRequest* request,
                                             dep::StopDeploymentResponse*) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return ToGrpcStatus(deployments_.Stop(request->project_name(), request->id()));
}

Status DeploymentServiceImpl::SetDeploymentWorkerFlags(
    ServerContext*, const dep::SetDeploymentWorkerFlagsRequest* request,
    dep::SetDeploymentWorkerFlagsResponse*) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
    *d.mutable_worker_flags() = request->worker_flags();
  }));
}

Status DeploymentServiceImpl::SetDeploymentTags(ServerContext*,
                                                const dep::SetDeploymentTagsRequest* request,
                                                dep::SetDeploymentTagsResponse*) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return ToGrpcStatus(deployments_.Modify(
      request->deployment_id(), [&](dep::Deployment& d) { *d.mutable_tag() = request->tags(); }));
}

Status DeploymentServiceImpl::SetDeploymentWorkerCapacities(
    ServerContext*, const dep::SetDeploymentWorkerCapacitiesRequest* request,
    dep::SetDeploymentWorkerCapacitiesResponse*) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
    *d.mutable_worker_connection_capacities() = request->worker_connection_capacities();
  }));
}

Status DeploymentServiceImpl::SetDeploymentWorkerRateLimits(
    ServerContext*, const dep::SetDeploymentWorkerRateLimitsRequest* request,
    dep::SetDeploymentWorkerRateLimitsResponse*) {
  if (Status bad = CheckRequest(*request); !bad.ok()) return bad;
  return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
    *d.mutable_worker_connection_rate_limits() = request->worker_connection_rate_limits();
  }));
}

}  // namespace nimbo::emulator
