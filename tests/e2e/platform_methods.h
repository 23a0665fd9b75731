#pragma once

// The methods of the Platform API and the local API service that the process-level tests fake
// with FakeGrpcServer, typed by their messages.
#include <string>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "google/longrunning/operations.pb.h"
#include "support/fake_grpc_server.h"

namespace nimbo::testing {

namespace dpb = corvane::gridara::deployment::v1alpha1;
namespace daemonpb = corvane::gridd::daemon;
namespace lro = google::longrunning;

inline const UnaryMethod<dpb::ListDeploymentsRequest, dpb::ListDeploymentsResponse>
    kListDeployments{"/corvane.gridara.deployment.v1alpha1.DeploymentService/ListDeployments"};
inline const UnaryMethod<dpb::CreateDeploymentRequest, lro::Operation> kCreateDeployment{
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/CreateDeployment"};
inline const UnaryMethod<dpb::DeleteDeploymentRequest, lro::Operation> kDeleteDeployment{
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/DeleteDeployment"};
inline const UnaryMethod<lro::GetOperationRequest, lro::Operation> kGetOperation{
    "/google.longrunning.Operations/GetOperation"};
inline const UnaryMethod<daemonpb::HealthCheckRequest, daemonpb::HealthCheckResponse> kHealthCheck{
    "/corvane.gridd.daemon.DaemonService/HealthCheck"};
inline const UnaryMethod<daemonpb::ProjectInfoRequest, daemonpb::ProjectInfoResponse>
    kGetProjectInfo{"/corvane.gridd.daemon.DaemonService/GetProjectInfo"};

// A fake of both services: a method without a handler answers OK with an empty message.
inline void AnswerEveryMethodEmptyByDefault(FakeGrpcServer& server) {
  server.HandleOthers(FakeGrpcServer::AnswerEmpty);
}

// The user agent each call came with, in order of arrival ("" when it had none).
inline std::vector<std::string> UserAgents(const FakeGrpcServer& server) {
  std::vector<std::string> agents;
  for (const ReceivedCall& call : server.calls()) {
    auto it = call.metadata.find("user-agent");
    agents.push_back(it == call.metadata.end() ? "" : it->second);
  }
  return agents;
}

// An operation that is done and holds the deployment as its response.
inline lro::Operation DoneWithDeployment(const dpb::Deployment& deployment,
                                         const std::string& name) {
  lro::Operation op;
  op.set_name(name);
  op.set_done(true);
  op.mutable_response()->PackFrom(deployment);
  return op;
}

}  // namespace nimbo::testing
