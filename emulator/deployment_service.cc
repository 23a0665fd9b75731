/*
 * Implements the deployment service's handlers on top of the deployment and operation stores. Each
 * handler first runs Begin, which applies any injected fault for the method name and then checks
 * the request's size and schema rules. Changing handlers then work inside state_.Change, while
 * reads go straight to the stores. Create and delete return a long-running operation at once and
 * schedule FinishLater. After operation_delay_, that either fails the operation with a configured
 * fault or completes the store transition and records the deployment or its error. ResumePending
 * reschedules operations the store still holds as pending.
 */
#include "emulator/deployment_service.h"

#include <re2/re2.h>

#include <memory>
#include <utility>

#include "emulator/deployment_filter.h"
#include "emulator/echoed_text.h"
#include "emulator/status_error.h"
#include "schema/validate.h"
#include "validator/validator.pb.h"

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
using google::longrunning::Operation;
using grpc::ServerContext;
using grpc::Status;

// The size limit first, then the schema's validation rules.
Status CheckRequest(const google::protobuf::Message& request) {
  // ByteSizeLong is the serialized size. The test is strictly greater, so a request of exactly
  // kMaxRequestBytes passes on to validation.
  size_t size = request.ByteSizeLong();
  if (size > kMaxRequestBytes) {
    return Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                  fmt::format("request of {} bytes is larger than the {} bytes (4 MiB) this "
                              "service accepts",
                              size, kMaxRequestBytes));
  }
  // The original is validated first. The copy below is made only when validation has already
  // failed.
  if (schema::Validate(request).ok()) return Status::OK;
  // The rules' texts quote the failing value. Only texts longer than the longest any pattern
  // admits (32 characters) are abridged, and they fail their pattern either way, so the copy
  // fails the same check, quoting at most a prefix.
  std::unique_ptr<google::protobuf::Message> quoted(request.New());
  quoted->CopyFrom(request);
  AbridgeTexts(quoted.get());
  return Status(grpc::StatusCode::INVALID_ARGUMENT, schema::Validate(*quoted).text());
}

// A deployment's tags follow the rule annotated on Deployment.tag wherever they are set; the
// `tags` of SetDeploymentTagsRequest carry no rule of their own.
Status CheckTags(const google::protobuf::RepeatedPtrField<std::string>& tags) {
  // The static is built once, on first call, from the validator annotation on Deployment.tag.
  // Later calls reuse the compiled pattern.
  static const RE2 kRule(dep::Deployment::descriptor()
                             ->FindFieldByName("tag")
                             ->options()
                             .GetExtension(validator::field)
                             .regex());
  // An empty tag list passes. Only the first tag that fails is reported, in abridged form.
  for (const std::string& tag : tags) {
    if (!RE2::PartialMatch(tag, kRule)) {
      return Status(grpc::StatusCode::INVALID_ARGUMENT,
                    fmt::format("invalid field Tags: value '{}' must be a string conforming to "
                                "regex \"{}\"",
                                Abridge(tag), kRule.pattern()));
    }
  }
  return Status::OK;
}

// Answers with the value of a result, or with the status of its error.
template <typename T>
Status Answer(Result<T> result, T* answer) {
  // On error, *answer is left as it was.
  if (!result.ok()) return ToGrpcStatus(result.error());
  *answer = std::move(*result);
  return Status::OK;
}

}  // namespace

Status DeploymentServiceImpl::Begin(ServerContext* context, const std::string& method,
                                    const google::protobuf::Message& request) {
  // The fault comes before validation, so an injected status is returned even for a request that
  // would fail the checks.
  if (Status injected = faults_.Before(context, method); !injected.ok()) return injected;
  return CheckRequest(request);
}

void DeploymentServiceImpl::FinishLater(const Operation& operation, const std::string& id) {
  // The task holds the stores and the keeper, never the service: the timer queue may outlive
  // the service (its owner destroys the services first), never them.
  timers_.RunAfter(
      operation_delay_, [&deployments = deployments_, &operations = operations_, &state = state_,
                         &faults = faults_, name = operation.name(), id,
                         create = operation.metadata().Is<dep::CreateDeploymentMetadata>()] {
        state.Change([&] {
          // Faults are consulted when the task runs, not when it is scheduled. On a failure the
          // deployment is marked failed, SetFailed's own result is ignored, and the store
          // transition is skipped.
          if (const std::optional<InjectedStatus>& failure = faults.operation_failure()) {
            (void)deployments.SetFailed(id);
            operations.Fail(name, failure->code, failure->message);
            return;
          }
          const Result<dep::Deployment> deployment =
              create ? deployments.FinishStart(id) : deployments.FinishDelete(id);
          // The branch follows whether converting the result's error gives an OK status. If it
          // does, the finished deployment becomes the operation's result.
          if (Status status = ToGrpcStatus(deployment.error()); !status.ok()) {
            operations.Fail(name, status.error_code(), status.error_message());
          } else {
            operations.Finish(name, *deployment);
          }
        });
      });
}

void DeploymentServiceImpl::ResumePending() {
  for (const auto& [name, id] : operations_.Export().pending) {
    // A pending entry whose operation the store no longer returns is skipped.
    if (std::optional<Operation> op = operations_.Get(name)) FinishLater(*op, id);
  }
}
Status DeploymentServiceImpl::ListDeployments(ServerContext* context,
                                              const dep::ListDeploymentsRequest* request,
                                              dep::ListDeploymentsResponse* response) {
  if (Status bad = Begin(context, "ListDeployments", *request); !bad.ok()) return bad;
  return Answer(deployments_.List(*request), response);
}

Status DeploymentServiceImpl::GetDeployment(ServerContext* context,
                                            const dep::GetDeploymentRequest* request,
                                            dep::GetDeploymentResponse* response) {
  if (Status bad = Begin(context, "GetDeployment", *request); !bad.ok()) return bad;
  Status status = Answer(deployments_.Get(request->project_name(), request->id()),
                         response->mutable_deployment());
  // Trimming happens only after a successful lookup. A failed lookup returns its status before any
  // view applies.
  if (status.ok()) ApplyView(request->view(), response->mutable_deployment());
  return status;
}

Status DeploymentServiceImpl::GetRunningDeploymentByName(
    ServerContext* context, const dep::GetRunningDeploymentByNameRequest* request,
    dep::GetDeploymentResponse* response) {
  if (Status bad = Begin(context, "GetRunningDeploymentByName", *request); !bad.ok()) return bad;
  return Answer(deployments_.GetActiveByName(request->project_name(), request->deployment_name()),
                response->mutable_deployment());
}

Status DeploymentServiceImpl::CreateDeployment(ServerContext* context,
                                               const dep::CreateDeploymentRequest* request,
                                               Operation* response) {
  if (Status bad = Begin(context, "CreateDeployment", *request); !bad.ok()) return bad;
  // Creating the deployment, starting its operation and scheduling the finish share one Change. A
  // rejected create starts no operation.
  return state_.Change([&] {
    const Result<dep::Deployment> created = deployments_.Create(request->deployment());
    if (!created.ok()) return ToGrpcStatus(created.error());
    *response = operations_.Start(dep::CreateDeploymentMetadata(), created->id());
    FinishLater(*response, created->id());
    return Status::OK;
  });
}

Status DeploymentServiceImpl::DeleteDeployment(ServerContext* context,
                                               const dep::DeleteDeploymentRequest* request,
                                               Operation* response) {
  if (Status bad = Begin(context, "DeleteDeployment", *request); !bad.ok()) return bad;
  return state_.Change([&] {
    // A BeginDelete error returns before any operation exists.
    if (Error error = deployments_.BeginDelete(request->id())) return ToGrpcStatus(error);
    *response = operations_.Start(dep::DeleteDeploymentMetadata(), request->id());
    FinishLater(*response, request->id());
    return Status::OK;
  });
}

Status DeploymentServiceImpl::UpdateDeployment(ServerContext* context,
                                               const dep::UpdateDeploymentRequest* request,
                                               dep::UpdateDeploymentResponse* response) {
  if (Status bad = Begin(context, "UpdateDeployment", *request); !bad.ok()) return bad;
  return state_.Change([&] {
    return Answer(deployments_.Update(request->deployment(), request->update_mask()),
                  response->mutable_deployment());
  });
}

Status DeploymentServiceImpl::StopDeployment(ServerContext* context,
                                             const dep::StopDeploymentRequest* request,
                                             dep::StopDeploymentResponse*) {
  if (Status bad = Begin(context, "StopDeployment", *request); !bad.ok()) return bad;
  // Stopping completes inside this call and returns no operation.
  return state_.Change(
      [&] { return ToGrpcStatus(deployments_.Stop(request->project_name(), request->id())); });
}

Status DeploymentServiceImpl::SetDeploymentWorkerFlags(
    ServerContext* context, const dep::SetDeploymentWorkerFlagsRequest* request,
    dep::SetDeploymentWorkerFlagsResponse*) {
  if (Status bad = Begin(context, "SetDeploymentWorkerFlags", *request); !bad.ok()) return bad;
  return state_.Change([&] {
    // The request's list replaces the whole repeated field, so an empty list clears the flags.
    return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
      *d.mutable_worker_flags() = request->worker_flags();
    }));
  });
}

Status DeploymentServiceImpl::SetDeploymentTags(ServerContext* context,
                                                const dep::SetDeploymentTagsRequest* request,
                                                dep::SetDeploymentTagsResponse*) {
  if (Status bad = Begin(context, "SetDeploymentTags", *request); !bad.ok()) return bad;
  // Tags are checked before Change, so an invalid tag leaves the deployment untouched.
  if (Status bad = CheckTags(request->tags()); !bad.ok()) return bad;
  return state_.Change([&] {
    return ToGrpcStatus(deployments_.Modify(
        request->deployment_id(), [&](dep::Deployment& d) { *d.mutable_tag() = request->tags(); }));
  });
}

Status DeploymentServiceImpl::SetDeploymentWorkerCapacities(
    ServerContext* context, const dep::SetDeploymentWorkerCapacitiesRequest* request,
    dep::SetDeploymentWorkerCapacitiesResponse*) {
  if (Status bad = Begin(context, "SetDeploymentWorkerCapacities", *request); !bad.ok()) return bad;
  return state_.Change([&] {
    // As with flags, the whole capacity list is replaced, not merged.
    return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
      *d.mutable_worker_connection_capacities() = request->worker_connection_capacities();
    }));
  });
}

Status DeploymentServiceImpl::SetDeploymentWorkerRateLimits(
    ServerContext* context, const dep::SetDeploymentWorkerRateLimitsRequest* request,
    dep::SetDeploymentWorkerRateLimitsResponse*) {
  if (Status bad = Begin(context, "SetDeploymentWorkerRateLimits", *request); !bad.ok()) return bad;
  return state_.Change([&] {
    // The whole rate-limit list is replaced; an empty list clears it.
    return ToGrpcStatus(deployments_.Modify(request->deployment_id(), [&](dep::Deployment& d) {
      *d.mutable_worker_connection_rate_limits() = request->worker_connection_rate_limits();
    }));
  });
}

}  // namespace nimbo::emulator
