/*
 * Describes, for the documentation generator, the JSON that the deployment create, delete and list
 * commands print: a table of a Deployment's fields with a description for each, and one filled-in
 * example Deployment. Each public function builds its value once in a function-local static and
 * returns that same object on every later call. The list output reuses the Deployment field table,
 * nested as an array under deployments, and a copy of the example Deployment; delete returns
 * create's very object.
 */
#include "cmds/alpha/deployment/json_output.h"

#include <string>
#include <utility>

namespace nimbo::cmds::alpha::deployment {
namespace {

namespace v1alpha1 = corvane::gridara::deployment::v1alpha1;
using docgen::ExampleValue;
using docgen::FieldInfo;
using docgen::Inner;
using docgen::JsonOutput;
using docgen::Kind;
using docgen::Leaf;
using docgen::StringLeaf;
using docgen::TopLevel;

}  // namespace

// The entries follow the same order as the setters in DeploymentStructuredExample; playerInfo is
// the only entry that the example leaves unset.
const std::vector<FieldInfo>& DeploymentFieldInfo() {
  static const std::vector<FieldInfo> kFields = [] {
    FieldInfo tag =
        Leaf("tag", Kind::kString, "Tags with which the deployment is currently marked.");
    // tag is built first so it can be marked as an array before it is copied into the vector
    // below, and the copy keeps that flag.
    tag.IsArray = true;
    // playerInfo is listed only by name with IgnoreField set, so it carries no kind or
    // description.
    return std::vector<FieldInfo>{
        Leaf("id", Kind::kString, "Id of the deployment."),
        Leaf("projectName", Kind::kString,
             "Name of the Gridara project the deployment belongs to."),
        Leaf("name", Kind::kString, "Name of the deployment."),
        Leaf("regionCode", Kind::kString, "Region that the deployment is running in."),
        Leaf("clusterCode", Kind::kString, "Cluster that the deployment is running in."),
        Leaf("assemblyId", Kind::kString, "Assembly id of the deployment."),
        Leaf("startingSnapshotId", Kind::kString,
             "Id of the snapshot used to initialise this deployment when it was first started."),
        tag,
        StringLeaf("status",
                   "Status of a deployment. Possible values: UNKNOWN, STARTING, RUNNING, "
                   "STOPPING, STOPPED, ERROR."),
        Inner("launchConfig",
              {Leaf("configJson", Kind::kString,
                    "Launch config with which the deployment was started. It's intentionally a "
                    "straighforward unsanitised copy of the content of the provided launch "
                    "config file, spaces and new lines included.")}),
        Inner("workerFlags",
              {Leaf("workerType", Kind::kString, "Worker type of a worker flag."),
               Leaf("key", Kind::kString, "Key of a worker flag."),
               Leaf("value", Kind::kString, "Value of a worker flag.")},
              /*is_array=*/true),
        FieldInfo{.Name = "playerInfo", .IgnoreField = true},
        StringLeaf("startTime", "Start time of the deployment."),
        StringLeaf("stopTime",
                   "Stop time of the deployment. Only present if the deployment has terminated."),
        Inner("workerConnectionCapacities",
              {Leaf("workerType", Kind::kString,
                    "Worker type to which the worker capacity rule applies."),
               Leaf("maxCapacity", Kind::kInt32,
                    "Maximum number of worker instances of the specified worker type that are "
                    "allowed to be connected to the deployment at the same time."),
               Leaf("remainingCapacity", Kind::kInt32,
                    "Remaining number of worker instances of the specified worker type that are "
                    "allowed to be connected to the deployment at the same time.")},
              /*is_array=*/true),
        Inner("workerConnectionRateLimits",
              {Leaf("workerType", Kind::kString,
                    "Worker type to which the worker capacity rule applies."),
               StringLeaf("duration", "Duration of the rate limit rule."),
               Leaf("requestsInDuration", Kind::kUint32,
                    "Maximum number of allowed connection requests per duration, for the "
                    "specified worker type.")},
              /*is_array=*/true),
        Leaf("description", Kind::kString, "Description of the deployment."),
        Leaf("runtimeVersion", Kind::kString, "Gridara runtime version of the deployment."),
        StringLeaf("expiryTime", "Time the deployment will expire."),
    };
  }();
  return kFields;
}

// The example fills every documented field except playerInfo and puts exactly one element in each
// repeated field, so each documented leaf has a value to show.
const v1alpha1::Deployment& DeploymentStructuredExample() {
  static const v1alpha1::Deployment kExample = [] {
    v1alpha1::Deployment deployment;
    v1alpha1::Deployment* d = &deployment;
    d->set_id("deploymentId");
    d->set_project_name("projectName");
    d->set_name("deploymentName");
    d->set_region_code("EU");
    d->set_cluster_code("eu1-prod");
    d->set_assembly_id("assembly");
    d->set_starting_snapshot_id("snapshotId");
    d->add_tag("tag");
    d->set_status(v1alpha1::Deployment::RUNNING);
    // The config starts with a newline and keeps its indentation, which matches the configJson
    // description of an unsanitised copy of the file.
    d->mutable_launch_config()->set_config_json(
        "\n{\n  \"template\": \"...\",\n  \"dimensionsInWorldUnits\": {\n    \"x\": 100,\n    "
        "\"z\": 100\n  }\n}");
    v1alpha1::WorkerFlag* flag = d->add_worker_flags();
    flag->set_worker_type("workerType");
    flag->set_key("workerFlagKey");
    flag->set_value("workerFlagValue");
    *d->mutable_start_time() = docgen::GetPlaceholderStartTime();
    *d->mutable_stop_time() = docgen::GetPlaceholderStopTime();
    // With a maximum of 100 and 50 remaining, the example shows a worker type with 50 of its slots
    // in use.
    v1alpha1::WorkerCapacity* capacity = d->add_worker_connection_capacities();
    capacity->set_worker_type("workerType");
    capacity->set_max_capacity(100);
    capacity->set_remaining_capacity(50);
    v1alpha1::WorkerRateLimit* rate_limit = d->add_worker_connection_rate_limits();
    rate_limit->set_worker_type("workerType");
    // Together with requests_in_duration below, this gives a limit of 10 connection requests per
    // 1-second duration.
    rate_limit->mutable_duration()->set_seconds(1);
    rate_limit->set_requests_in_duration(10);
    d->set_description("deploymentDescription");
    d->set_runtime_version("runtimeVersion");
    *d->mutable_expiry_time() = docgen::GetPlaceholderStopTime();
    return deployment;
  }();
  return kExample;
}

std::shared_ptr<const JsonOutput> CreateDeploymentJsonOutput() {
  // The static example is copied into a new shared message, so the JsonOutput owns its own
  // instance.
  static const auto kOutput = std::make_shared<const JsonOutput>(JsonOutput{
      .StructuredExample = ExampleValue::OfMessage(
          std::make_shared<const v1alpha1::Deployment>(DeploymentStructuredExample())),
      .Fields = TopLevel(DeploymentFieldInfo()),
  });
  return kOutput;
}

// This returns the same shared object as create, so any change to create's output description also
// changes delete's.
std::shared_ptr<const JsonOutput> DeleteDeploymentJsonOutput() {
  return CreateDeploymentJsonOutput();
}

std::shared_ptr<const JsonOutput> ListDeploymentJsonOutput() {
  static const auto kOutput = [] {
    // The list example holds one copy of the example Deployment and a non-empty next page token,
    // so it shows a page with more pages after it.
    auto response = std::make_shared<v1alpha1::ListDeploymentsResponse>();
    *response->add_deployments() = DeploymentStructuredExample();
    response->set_next_page_token("12345");
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = ExampleValue::OfMessage(std::move(response)),
        .Fields = TopLevel({
            Inner("deployments", DeploymentFieldInfo(), /*is_array=*/true),
            Leaf("nextPageToken", Kind::kString, "Token to request the next page of deployments."),
        }),
    });
  }();
  return kOutput;
}

}  // namespace nimbo::cmds::alpha::deployment
