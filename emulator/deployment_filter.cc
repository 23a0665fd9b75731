/*
 * Decides whether a stored deployment answers a ListDeployments query, and trims a deployment to
 * the BASIC view. MatchesQuery checks the project, the optional exact name and the request-level
 * stopped-status filter, then requires every property filter to hold. MatchesFilter dispatches on
 * which filter kind is set to one matcher per kind. Enumeration values that fall to a switch's
 * default mean no restriction for stopped status and equality for the name, tag and time
 * operators.
 */
#include "emulator/deployment_filter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
using google::protobuf::Timestamp;

// Only STOPPED counts as stopped; STARTING, RUNNING and any other status count as not stopped.
bool IsStopped(const dep::Deployment& d) { return d.status() == dep::Deployment::STOPPED; }

// An empty part matches any text, since find("") returns 0.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool MatchesStoppedStatus(const dep::StoppedStatusPropertyFilter& f, const dep::Deployment& d) {
  // This switch uses the property filter's own enumeration. Its numbering differs from the
  // request-level filter below.
  switch (f.stopped_status()) {
    case dep::StoppedStatusPropertyFilter::STOPPED_DEPLOYMENTS:
      return IsStopped(d);
    case dep::StoppedStatusPropertyFilter::NOT_STOPPED_DEPLOYMENTS:
      return !IsStopped(d);
    default:
      return true;
  }
}

bool MatchesName(const dep::DeploymentNamePropertyFilter& f, const dep::Deployment& d) {
  switch (f.operator_()) {
    case dep::DeploymentNamePropertyFilter::CONTAINS:
      return Contains(d.name(), f.deployment_name());
    case dep::DeploymentNamePropertyFilter::NOT_CONTAINS:
      return !Contains(d.name(), f.deployment_name());
    default:
      return d.name() == f.deployment_name();
  }
}

bool MatchesTags(const dep::TagsPropertyFilter& f, const dep::Deployment& d) {
  // A deployment with no tags fails CONTAINS and equality and passes NOT_CONTAINS, because any_of
  // over nothing is false.
  auto any_tag = [&](auto predicate) {
    return std::any_of(d.tag().begin(), d.tag().end(), predicate);
  };
  auto contains = [&](const std::string& tag) { return Contains(tag, f.tag()); };
  switch (f.operator_()) {
    case dep::TagsPropertyFilter::CONTAINS:
      return any_tag(contains);
    case dep::TagsPropertyFilter::NOT_CONTAINS:
      return !any_tag(contains);
    default:
      return any_tag([&](const std::string& tag) { return tag == f.tag(); });
  }
}

// The five comparison operators share their numbers in both time filters.
bool CompareTime(int op, const Timestamp& value, const Timestamp& bound) {
  // Compared as (seconds, nanos): any client-given bound, however far out, stays in range.
  std::pair<int64_t, int32_t> a{value.seconds(), value.nanos()};
  // Pairs compare seconds first and nanos second, so (99, 999999999) is less than (100, 0).
  std::pair<int64_t, int32_t> b{bound.seconds(), bound.nanos()};
  switch (op) {
    case dep::CreateTimePropertyFilter::LESS_THAN:
      return a < b;
    case dep::CreateTimePropertyFilter::LESS_THAN_OR_EQUAL:
      return a <= b;
    case dep::CreateTimePropertyFilter::GREATER_THAN:
      return a > b;
    case dep::CreateTimePropertyFilter::GREATER_THAN_OR_EQUAL:
      return a >= b;
    default:
      return a == b;
  }
}

bool MatchesFilter(const dep::Filter& f, const dep::Deployment& d) {
  switch (f.filter_type_case()) {
    case dep::Filter::kStoppedStatusPropertyFilter:
      return MatchesStoppedStatus(f.stopped_status_property_filter(), d);
    case dep::Filter::kDeploymentNamePropertyFilter:
      return MatchesName(f.deployment_name_property_filter(), d);
    case dep::Filter::kTagsPropertyFilter:
      return MatchesTags(f.tags_property_filter(), d);
    case dep::Filter::kCreateTimePropertyFilter: {
      const auto& t = f.create_time_property_filter();
      // A deployment with no start time fails every create-time filter, whatever its operator. An
      // empty bound Timestamp compares as (0, 0).
      return d.has_start_time() && CompareTime(t.operator_(), d.start_time(), t.create_time());
    }
    case dep::Filter::kStoppedTimePropertyFilter: {
      const auto& t = f.stopped_time_property_filter();
      return d.has_stop_time() && CompareTime(t.operator_(), d.stop_time(), t.stopped_time());
    }
    // A filter with no kind set falls through to the final return true, so it restricts nothing.
    case dep::Filter::FILTER_TYPE_NOT_SET:
      break;
  }
  return true;
}

}  // namespace

bool MatchesQuery(const dep::ListDeploymentsRequest& query, const dep::Deployment& deployment) {
  // The project is compared exactly, so an empty query project matches only deployments with an
  // empty project.
  if (deployment.project_name() != query.project_name()) return false;
  if (!query.deployment_name().empty() && deployment.name() != query.deployment_name()) {
    return false;
  }
  switch (query.deployment_stopped_status_filter()) {
    case dep::ListDeploymentsRequest::NOT_STOPPED_DEPLOYMENTS:
      if (IsStopped(deployment)) return false;
      break;
    case dep::ListDeploymentsRequest::STOPPED_DEPLOYMENTS:
      if (!IsStopped(deployment)) return false;
      break;
    default:
      break;
  }
  // With no property filters, all_of is true and the checks above decide alone.
  return std::all_of(query.filters().begin(), query.filters().end(),
                     [&](const dep::Filter& f) { return MatchesFilter(f, deployment); });
}

void ApplyView(dep::ViewType view, dep::Deployment* deployment) {
  // Only BASIC trims. FULL, UNSPECIFIED and any unnamed value leave the deployment intact.
  if (view != dep::BASIC) return;
    // player_info is deprecated for clients; the server still serves it in the FULL view.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  deployment->clear_player_info();
#pragma GCC diagnostic pop
  deployment->clear_worker_flags();
  deployment->clear_worker_connection_capacities();
  deployment->clear_worker_connection_rate_limits();
}

}  // namespace nimbo::emulator
