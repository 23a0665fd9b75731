/*
 * Keeps the deployments in a map from numeric id to Deployment, beside `active_`, an index from
 * (project, name) to the id of the deployment of that name that is not STOPPED; each public method
 * takes `mu_` before reading or changing either. Create adds a deployment as STARTING, FinishStart
 * makes it RUNNING, BeginDelete makes it STOPPING, and FinishDelete and Stop make it STOPPED
 * through SetStopped, which also drops its index entry. SetFailed marks a pending start or stop as
 * ERROR. String ids reach the map only through ParseId. List walks the map in id order after the
 * position a page token holds, and Import rebuilds the index from saved contents.
 */
#include "emulator/deployment_store.h"

#include <google/protobuf/util/field_mask_util.h>

#include <charconv>
#include <set>

#include "emulator/deployment_filter.h"
#include "emulator/echoed_text.h"
#include "emulator/page_token.h"
#include "emulator/status_error.h"

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
using google::protobuf::FieldMask;
using google::protobuf::util::FieldMaskUtil;
using grpc::StatusCode;

// Used when the request's page_size is zero or negative.
constexpr int kDefaultPageSize = 20;

// Fields an update may name: everything but identity, status, times and the fields that are
// read-only once created.
const std::set<std::string>& UpdatableFields() {
  // Built once on first use. It also serves as the whole mask when an update names no fields, so
  // those paths are added in the set's sorted order.
  static const std::set<std::string> kFields = {"tag",
                                                "launch_config",
                                                "worker_flags",
                                                "player_info",
                                                "description",
                                                "runtime_version",
                                                "expiry_time",
                                                "worker_connection_capacities",
                                                "worker_connection_rate_limits"};
  return kFields;
}

// The number of a canonical decimal id ("7", not "07" or "+7").
std::optional<int64_t> ParseId(const std::string& id) {
  int64_t value = 0;
  // An empty or non-numeric string and a number too large for int64_t both fail here. The round
  // trip through to_string turns away other spellings: "07" parses as 7, but "7" != "07", so it
  // gives nullopt.
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (ec != std::errc() || end != id.data() + id.size() || std::to_string(value) != id) {
    return std::nullopt;
  }
  return value;
}

// Protobuf timestamps need nanos in [0, 1e9).
google::protobuf::Timestamp ToTimestamp(std::chrono::system_clock::time_point t) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  google::protobuf::Timestamp ts;
  ts.set_seconds(ns / 1'000'000'000);
  ts.set_nanos(static_cast<int32_t>(ns % 1'000'000'000));
  // Division truncates toward zero, so times before the epoch leave nanos negative. For -1.5 s the
  // split gives seconds -1 and nanos -500000000, and this shifts it to -2 and 500000000.
  if (ts.nanos() < 0) {
    ts.set_seconds(ts.seconds() - 1);
    ts.set_nanos(ts.nanos() + 1'000'000'000);
  }
  return ts;
}

// The id comes from the client, so it is abridged before it is quoted.
Error NotFound(const std::string& id) {
  return StatusError(StatusCode::NOT_FOUND,
                     fmt::format("deployment \"{}\" not found", Abridge(id)));
}

Error CheckMask(const FieldMask& mask) {
  for (const std::string& path : mask.paths()) {
    // The top-level field is the part before the first dot, so "launch_config.x" gives
    // "launch_config". Only it is checked for updatability, so every subfield of an updatable
    // field may be named.
    std::string top = path.substr(0, path.find('.'));
    // Each segment of the path must name a field of Deployment. Passing nullptr asks only whether
    // it does, not for the descriptors.
    if (!FieldMaskUtil::GetFieldDescriptors(dep::Deployment::descriptor(), path, nullptr)) {
      return StatusError(
          StatusCode::INVALID_ARGUMENT,
          fmt::format("update mask names no field of Deployment: \"{}\"", Abridge(path)));
    }
    if (!UpdatableFields().contains(top)) {
      return StatusError(StatusCode::INVALID_ARGUMENT,
                         fmt::format("field \"{}\" of a deployment cannot be updated", top));
    }
  }
  return {};
}

}  // namespace

DeploymentStore::Deployment* DeploymentStore::Find(const std::string& id,
                                                   const std::string* project) {
  // In this overload the object itself is not const, so the pointer from the const lookup may be
  // written through.
  return const_cast<Deployment*>(std::as_const(*this).Find(id, project));
}

const DeploymentStore::Deployment* DeploymentStore::Find(const std::string& id,
                                                         const std::string* project) const {
  // A string that is no canonical id finds nothing, just as an unknown id does.
  std::optional<int64_t> number = ParseId(id);
  if (!number) return nullptr;
  auto it = deployments_.find(*number);
  if (it == deployments_.end()) return nullptr;
  // A deployment in another project is treated as absent, so a caller that names a project gets
  // NOT_FOUND and no sign that the id exists elsewhere.
  if (project != nullptr && it->second.project_name() != *project) return nullptr;
  return &it->second;
}

// The caller holds `mu_`. The early return keeps the first stop time when a stopped deployment is
// stopped again.
void DeploymentStore::SetStopped(Deployment& deployment) {
  if (deployment.status() == Deployment::STOPPED) return;
  deployment.set_status(Deployment::STOPPED);
  *deployment.mutable_stop_time() = ToTimestamp(now_());
  // Freeing the name lets a new deployment of the same name be created in the project.
  active_.erase({deployment.project_name(), deployment.name()});
}

Result<DeploymentStore::Deployment> DeploymentStore::Create(Deployment deployment) {
  std::lock_guard lock(mu_);
  auto key = std::make_pair(deployment.project_name(), deployment.name());
  // Any deployment of the name that is not STOPPED counts, including STARTING, STOPPING and ERROR
  // ones.
  if (auto it = active_.find(key); it != active_.end()) {
    return StatusError(StatusCode::ALREADY_EXISTS,
                       fmt::format("project \"{}\" already has a deployment named \"{}\" that is "
                                   "not stopped (id {})",
                                   key.first, key.second, it->second));
  }
  // Ids start at 1, since `last_id_` starts at 0, and are never reused, even after a stop or an
  // Import.
  int64_t id = ++last_id_;
  deployment.set_id(std::to_string(id));
  deployment.set_status(Deployment::STARTING);
  // Times from the request are dropped, and FinishStart and SetStopped set them later.
  deployment.clear_start_time();
  deployment.clear_stop_time();
  active_.emplace(std::move(key), id);
  return deployments_.emplace(id, std::move(deployment)).first->second;
}

Result<DeploymentStore::Deployment> DeploymentStore::FinishStart(const std::string& id) {
  std::lock_guard lock(mu_);
  Deployment* d = Find(id, nullptr);
  if (d == nullptr) return NotFound(id);
  // Only STARTING moves on. STOPPING, STOPPED, ERROR and RUNNING all give ABORTED.
  if (d->status() != Deployment::STARTING) {
    return StatusError(
        StatusCode::ABORTED,
        fmt::format("deployment \"{}\" was stopped or deleted before it started", id));
  }
  d->set_status(Deployment::RUNNING);
  *d->mutable_start_time() = ToTimestamp(now_());
  return *d;
}

Error DeploymentStore::BeginDelete(const std::string& id) {
  std::lock_guard lock(mu_);
  Deployment* d = Find(id, nullptr);
  if (d == nullptr) return NotFound(id);
  // Any other status, ERROR included, may begin a delete.
  if (d->status() == Deployment::STOPPING || d->status() == Deployment::STOPPED) {
    return StatusError(StatusCode::FAILED_PRECONDITION,
                       fmt::format("deployment \"{}\" is already {}", id,
                                   d->status() == Deployment::STOPPED ? "stopped" : "stopping"));
  }
  d->set_status(Deployment::STOPPING);
  return {};
}

Result<DeploymentStore::Deployment> DeploymentStore::FinishDelete(const std::string& id) {
  std::lock_guard lock(mu_);
  Deployment* d = Find(id, nullptr);
  if (d == nullptr) return NotFound(id);
  // No status is checked here: whatever state the deployment is in, it ends STOPPED.
  SetStopped(*d);
  return *d;
}

Result<DeploymentStore::Deployment> DeploymentStore::SetFailed(const std::string& id) {
  std::lock_guard lock(mu_);
  Deployment* d = Find(id, nullptr);
  if (d == nullptr) return NotFound(id);
  // A deployment in any other status comes back unchanged. This method leaves `active_` alone, so
  // an ERROR deployment keeps its name taken.
  if (d->status() == Deployment::STARTING || d->status() == Deployment::STOPPING) {
    d->set_status(Deployment::ERROR);
  }
  return *d;
}

Error DeploymentStore::Stop(const std::string& project, const std::string& id) {
  std::lock_guard lock(mu_);
  Deployment* d = Find(id, &project);
  if (d == nullptr) return NotFound(id);
  SetStopped(*d);
  return {};
}

Result<DeploymentStore::Deployment> DeploymentStore::Get(const std::string& project,
                                                         const std::string& id) const {
  std::lock_guard lock(mu_);
  const Deployment* d = Find(id, &project);
  if (d == nullptr) return NotFound(id);
  return *d;
}

Result<DeploymentStore::Deployment> DeploymentStore::GetActiveByName(
    const std::string& project, const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = active_.find({project, name});
  if (it == active_.end()) {
    return StatusError(
        StatusCode::NOT_FOUND,
        fmt::format("project \"{}\" has no running deployment named \"{}\"", project, name));
  }
  // at() finds the id, because Create and Import add index entries only for ids they also store,
  // and no method shown here removes a stored deployment.
  return deployments_.at(it->second);
}

Result<DeploymentStore::Deployment> DeploymentStore::Update(const Deployment& changes,
                                                            const FieldMask& mask) {
  FieldMask paths = mask;
  // An empty mask expands to every updatable field.
  if (paths.paths().empty()) {
    for (const std::string& field : UpdatableFields()) paths.add_paths(field);
  }
  // The mask is checked before the lock is taken, since CheckMask reads only the Deployment
  // descriptor and the static field set.
  if (Error error = CheckMask(paths)) return error;
  std::lock_guard lock(mu_);
  Deployment* d = Find(changes.id(), &changes.project_name());
  if (d == nullptr) return NotFound(changes.id());
  FieldMaskUtil::MergeOptions options;
  // Named fields replace the stored ones whole. With worker_flags [a, b] stored and [c] in
  // `changes`, the result is [c], not [a, b, c].
  options.set_replace_message_fields(true);
  options.set_replace_repeated_fields(true);
  FieldMaskUtil::MergeMessageTo(changes, paths, options, d);
  return *d;
}

// The id is the map key, with no project check. `change` runs under `mu_`, which is a plain
// non-recursive mutex, so it must not call back into the store.
Error DeploymentStore::Modify(int64_t id, const std::function<void(Deployment&)>& change) {
  std::lock_guard lock(mu_);
  auto it = deployments_.find(id);
  if (it == deployments_.end()) return NotFound(std::to_string(id));
  change(it->second);
  return {};
}

Result<dep::ListDeploymentsResponse> DeploymentStore::List(
    const dep::ListDeploymentsRequest& request) const {
  int page_size = request.page_size() > 0 ? request.page_size() : kDefaultPageSize;
  // The fingerprint ties a page token to this query, so a token made for another filter or view is
  // refused as INVALID_ARGUMENT.
  uint64_t fingerprint = QueryFingerprint(request);
  int64_t after = 0;
  if (!request.page_token().empty()) {
    std::optional<int64_t> last = DecodePageToken(request.page_token(), fingerprint);
    if (!last) {
      return StatusError(StatusCode::INVALID_ARGUMENT,
                         fmt::format("invalid page token \"{}\": it was not made for this query",
                                     Abridge(request.page_token())));
    }
    after = *last;
  }
  dep::ListDeploymentsResponse page;
  std::lock_guard lock(mu_);
  int64_t last_id = after;
  // `after` is the last id a previous page returned, or 0 at the start, which is below every id.
  for (auto it = deployments_.upper_bound(after); it != deployments_.end(); ++it) {
    if (!MatchesQuery(request, it->second)) continue;
    // The page-full test runs only when one more match is found, so a token is set only when
    // another page has entries. Example: page_size 2 with matches 3, 5 and 9 gives 3 and 5 with a
    // token for 5, and the next call starts past 5 and returns 9 with no token.
    if (page.deployments_size() == page_size) {
      page.set_next_page_token(EncodePageToken(last_id, fingerprint));
      break;
    }
    Deployment* d = page.add_deployments();
    *d = it->second;
    // The view trims the copy in the page, and the stored deployment stays whole.
    ApplyView(request.view(), d);
    last_id = it->first;
  }
  return page;
}

DeploymentStore::Contents DeploymentStore::Export() const {
  std::lock_guard lock(mu_);
  return {last_id_, deployments_};
}

Error DeploymentStore::Import(Contents contents) {
  std::map<std::pair<std::string, std::string>, int64_t> active;
  for (const auto& [id, d] : contents.deployments) {
    // Every id must be the deployment's own and within [1, last_id], so later ids from ++last_id_
    // cannot collide with imported ones.
    if (d.id() != std::to_string(id) || id < 1 || id > contents.last_id) {
      return Error::Format(
          "a deployment has the id \"{}\", which was never given out (the last "
          "id given out is {})",
          Abridge(d.id()), contents.last_id);
    }
    if (d.status() == Deployment::STOPPED) continue;
    if (auto [it, added] = active.emplace(std::make_pair(d.project_name(), d.name()), id); !added) {
      return Error::Format(
          "project \"{}\" has two deployments named \"{}\" that are not stopped (ids {} and {})",
          Abridge(d.project_name()), Abridge(d.name()), it->second, id);
    }
  }
  // Everything was checked without the lock, so rejected contents leave the store as it was.
  std::lock_guard lock(mu_);
  last_id_ = contents.last_id;
  deployments_ = std::move(contents.deployments);
  active_ = std::move(active);
  return {};
}

}  // namespace nimbo::emulator
