/*
 * Runs an in-process gRPC server on a loopback port the system picks. It has three nested service
 * classes, each holding a back pointer to its FakePlatform. Each handler first records the
 * caller's user agent. Deployment and operation handlers then store a copy of the request under
 * mu_. Finally it delegates to the matching public function, answering OK with an untouched
 * response when that function is empty. The accessors copy the recorded vectors under the same
 * mutex, so a test can read them while calls arrive on gRPC threads.
 */
#include "e2e/fake_platform.h"

namespace nimbo::testing {

class FakePlatform::Deployments : public dpb::DeploymentService::Service {
 public:
  explicit Deployments(FakePlatform* p) : p_(p) {}
  grpc::Status ListDeployments(grpc::ServerContext* ctx, const dpb::ListDeploymentsRequest* req,
                               dpb::ListDeploymentsResponse* resp) override {
    // record takes mu_ on its own, so it runs before this block's lock and not inside it
    // (std::mutex is not recursive).
    p_->record(ctx);
    {
      // The lock covers only the copy. The user function below runs unlocked, so it may call the
      // accessors without deadlocking.
      std::lock_guard<std::mutex> lock(p_->mu_);
      p_->listRequests_.push_back(*req);
    }
    // With no handler set, the client gets OK and a default-constructed response.
    return p_->list ? p_->list(*req, resp) : grpc::Status::OK;
  }
  grpc::Status CreateDeployment(grpc::ServerContext* ctx, const dpb::CreateDeploymentRequest* req,
                                lro::Operation* resp) override {
    p_->record(ctx);
    {
      std::lock_guard<std::mutex> lock(p_->mu_);
      p_->createRequests_.push_back(*req);
    }
    return p_->create ? p_->create(*req, resp) : grpc::Status::OK;
  }
  grpc::Status DeleteDeployment(grpc::ServerContext* ctx, const dpb::DeleteDeploymentRequest* req,
                                lro::Operation* resp) override {
    p_->record(ctx);
    {
      std::lock_guard<std::mutex> lock(p_->mu_);
      p_->deleteRequests_.push_back(*req);
    }
    return p_->remove ? p_->remove(*req, resp) : grpc::Status::OK;
  }

 private:
  FakePlatform* p_;
};

class FakePlatform::Operations : public lro::Operations::Service {
 public:
  explicit Operations(FakePlatform* p) : p_(p) {}
  grpc::Status GetOperation(grpc::ServerContext* ctx, const lro::GetOperationRequest* req,
                            lro::Operation* resp) override {
    p_->record(ctx);
    {
      std::lock_guard<std::mutex> lock(p_->mu_);
      p_->operationRequests_.push_back(*req);
    }
    return p_->getOperation ? p_->getOperation(*req, resp) : grpc::Status::OK;
  }

 private:
  FakePlatform* p_;
};

class FakePlatform::Daemon : public daemonpb::DaemonService::Service {
 public:
  explicit Daemon(FakePlatform* p) : p_(p) {}
  grpc::Status HealthCheck(grpc::ServerContext* ctx, const daemonpb::HealthCheckRequest* req,
                           daemonpb::HealthCheckResponse* resp) override {
    // Daemon calls count in userAgents_ and callCount, but none of their requests are kept.
    p_->record(ctx);
    return p_->healthCheck ? p_->healthCheck(*req, resp) : grpc::Status::OK;
  }
  grpc::Status GetProjectInfo(grpc::ServerContext* ctx, const daemonpb::ProjectInfoRequest* req,
                              daemonpb::ProjectInfoResponse* resp) override {
    p_->record(ctx);
    return p_->projectInfo ? p_->projectInfo(*req, resp) : grpc::Status::OK;
  }

 private:
  FakePlatform* p_;
};

// The services exist before the builder, because RegisterService keeps raw pointers that must stay
// valid while the server runs.
FakePlatform::FakePlatform()
    : deployments_(std::make_unique<Deployments>(this)),
      operations_(std::make_unique<Operations>(this)),
      daemon_(std::make_unique<Daemon>(this)) {
  grpc::ServerBuilder builder;
  // Port 0 makes the system choose a port; BuildAndStart writes the chosen number into port_
  // through this pointer.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.RegisterService(deployments_.get());
  builder.RegisterService(operations_.get());
  builder.RegisterService(daemon_.get());
  server_ = builder.BuildAndStart();
}

FakePlatform::~FakePlatform() {
  // Calls still running when the one-second deadline passes are cancelled rather than waited for.
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
}

void FakePlatform::record(grpc::ServerContext* ctx) {
  std::string agent;
  // gRPC metadata keys are lowercase. A missing header records an empty string, so each call adds
  // exactly one entry.
  auto it = ctx->client_metadata().find("user-agent");
  // grpc::string_ref is not a std::string, so it is copied through data() and size().
  if (it != ctx->client_metadata().end()) agent.assign(it->second.data(), it->second.size());
  std::lock_guard<std::mutex> lock(mu_);
  userAgents_.push_back(agent);
}

// Returns a copy, so the caller's vector does not change as later calls arrive.
std::vector<dpb::ListDeploymentsRequest> FakePlatform::listRequests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return listRequests_;
}
std::vector<dpb::CreateDeploymentRequest> FakePlatform::createRequests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return createRequests_;
}
std::vector<dpb::DeleteDeploymentRequest> FakePlatform::deleteRequests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return deleteRequests_;
}
std::vector<lro::GetOperationRequest> FakePlatform::operationRequests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return operationRequests_;
}
std::vector<std::string> FakePlatform::userAgents() const {
  std::lock_guard<std::mutex> lock(mu_);
  return userAgents_;
}
int FakePlatform::callCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  // One user-agent entry is added per call of any of the six methods, so this counts all calls.
  return static_cast<int>(userAgents_.size());
}

lro::Operation DoneWithDeployment(const dpb::Deployment& deployment, const std::string& name) {
  lro::Operation op;
  op.set_name(name);
  op.set_done(true);
  // PackFrom stores the deployment in the response Any together with its type URL.
  op.mutable_response()->PackFrom(deployment);
  return op;
}

}  // namespace nimbo::testing
