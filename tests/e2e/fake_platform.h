/*
 * Declares FakePlatform. Tests assign the public handler members, point the tool at endpoint(),
 * and then inspect the recorded requests through the accessors. The nested service classes are
 * only declared here and made friends, so they can reach record and the private vectors.
 */
#pragma once

#include <grpcpp/grpcpp.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.grpc.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"
#include "google/longrunning/operations.grpc.pb.h"

namespace nimbo::testing {

namespace dpb = corvane::gridara::deployment::v1alpha1;
namespace daemonpb = corvane::gridd::daemon;
namespace lro = google::longrunning;

// A scriptable in-process Platform API on 127.0.0.1: each method answers through a replaceable
// function, and every request is recorded with the user agent it came with.
class FakePlatform {
 public:
  // Fills the response and returns the status the client sees. An empty function means OK with an
  // empty response.
  template <typename Req, typename Resp>
  using Handler = std::function<grpc::Status(const Req&, Resp*)>;

  // Handlers are read without mu_, so assign them before the tool under test makes its calls.
  Handler<dpb::ListDeploymentsRequest, dpb::ListDeploymentsResponse> list;
  Handler<dpb::CreateDeploymentRequest, lro::Operation> create;
  Handler<dpb::DeleteDeploymentRequest, lro::Operation> remove;
  Handler<lro::GetOperationRequest, lro::Operation> getOperation;
  Handler<daemonpb::HealthCheckRequest, daemonpb::HealthCheckResponse> healthCheck;
  Handler<daemonpb::ProjectInfoRequest, daemonpb::ProjectInfoResponse> projectInfo;

  FakePlatform();
  ~FakePlatform();

  // port_ is filled in by the constructor.
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

  std::vector<dpb::ListDeploymentsRequest> listRequests() const;
  std::vector<dpb::CreateDeploymentRequest> createRequests() const;
  std::vector<dpb::DeleteDeploymentRequest> deleteRequests() const;
  std::vector<lro::GetOperationRequest> operationRequests() const;
  std::vector<std::string> userAgents() const;
  int callCount() const;

 private:
  class Deployments;
  class Operations;
  class Daemon;
  friend class Deployments;
  friend class Operations;
  friend class Daemon;

  void record(grpc::ServerContext* ctx);

  // Guards the five recorded vectors only, not the handler members.
  mutable std::mutex mu_;
  std::vector<dpb::ListDeploymentsRequest> listRequests_;
  std::vector<dpb::CreateDeploymentRequest> createRequests_;
  std::vector<dpb::DeleteDeploymentRequest> deleteRequests_;
  std::vector<lro::GetOperationRequest> operationRequests_;
  std::vector<std::string> userAgents_;

  // Declared before server_, so the server is destroyed first and never outlives the services it
  // points at (members are destroyed in reverse order).
  std::unique_ptr<Deployments> deployments_;
  std::unique_ptr<Operations> operations_;
  std::unique_ptr<Daemon> daemon_;
  std::unique_ptr<grpc::Server> server_;
  // Stays 0 until BuildAndStart reports the bound port.
  int port_ = 0;
};

// An operation that is done and holds the deployment as its response.
lro::Operation DoneWithDeployment(const dpb::Deployment& deployment, const std::string& name);

}  // namespace nimbo::testing
