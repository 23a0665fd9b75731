#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/result.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::emulator {

// The deployments of every project, in memory and safe for concurrent use. Ids are decimal
// numbers given out in creation order, which is also the order of every listing. Failures are
// errors carrying the gRPC status to answer (NOT_FOUND, ALREADY_EXISTS, ...). Every deployment
// handed out is a copy.
class DeploymentStore {
 public:
  using Deployment = corvane::gridara::deployment::v1alpha1::Deployment;
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit DeploymentStore(Clock now) : now_(std::move(now)) {}

  // Adds the deployment as STARTING under a new id; what the server manages (id, status, start
  // and stop times) is not taken from the request. A project holds at most one deployment of a
  // name that is not STOPPED.
  Result<Deployment> Create(Deployment deployment);

  // STARTING becomes RUNNING with its start time. A deployment stopped in the meantime gives
  // ABORTED, as the start never finished.
  Result<Deployment> FinishStart(const std::string& id);

  // RUNNING or STARTING becomes STOPPING; stopping or stopped ones give FAILED_PRECONDITION.
  Error BeginDelete(const std::string& id);

  // Becomes STOPPED with its stop time (kept if it was already stopped).
  Result<Deployment> FinishDelete(const std::string& id);

  // STARTING or STOPPING becomes ERROR: the operation that was to start or stop it failed. A
  // deployment stopped in the meantime stays STOPPED.
  Result<Deployment> SetFailed(const std::string& id);

  // Stops at once. Stopping a stopped deployment changes nothing.
  Error Stop(const std::string& project, const std::string& id);

  Result<Deployment> Get(const std::string& project, const std::string& id) const;
  Result<Deployment> GetActiveByName(const std::string& project, const std::string& name) const;

  // Copies the fields that `mask` names (all updatable ones when it is empty) from `changes` into
  // the stored deployment that `changes` identifies by project and id. Identity, status and
  // times, and what is read-only once created, cannot be named.
  Result<Deployment> Update(const Deployment& changes, const google::protobuf::FieldMask& mask);

  // Applies a change to the deployment with the numeric id.
  Error Modify(int64_t id, const std::function<void(Deployment&)>& change);

  // One page of the deployments that answer the query, after the page token's position.
  Result<corvane::gridara::deployment::v1alpha1::ListDeploymentsResponse> List(
      const corvane::gridara::deployment::v1alpha1::ListDeploymentsRequest& request) const;

  // Everything the store holds, as it is saved: the last id given out and the deployments.
  struct Contents {
    int64_t last_id = 0;
    std::map<int64_t, Deployment> deployments;
  };
  Contents Export() const;
  // Replaces everything by saved contents, unless they could not have come from a store: an
  // id that is not the deployment's own or is above the last one, or two deployments of one
  // name in a project that are not stopped. The error says which.
  Error Import(Contents contents);

 private:
  // The stored deployment, or nullptr when none has the id (or it lives in another project,
  // when `project` is given).
  Deployment* Find(const std::string& id, const std::string* project);
  const Deployment* Find(const std::string& id, const std::string* project) const;
  void SetStopped(Deployment& deployment);

  Clock now_;
  mutable std::mutex mu_;
  int64_t last_id_ = 0;
  std::map<int64_t, Deployment> deployments_;
  // (project, name) -> id of the deployment of that name that is not STOPPED.
  std::map<std::pair<std::string, std::string>, int64_t> active_;
};

}  // namespace nimbo::emulator
