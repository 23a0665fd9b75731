/*
 * Describes, for the documentation generator, the JSON printed by the local service's health-check
 * and project-info commands. Each function builds a JsonOutput once in a function-local static,
 * pairing an example response with its single documented field, and returns that same object on
 * every call.
 */
#include "cmds/alpha/service/json_output.h"

#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"

namespace nimbo::cmds::alpha::service {
namespace {

using docgen::ExampleValue;
using docgen::JsonOutput;
using docgen::Kind;
using docgen::Leaf;
using docgen::StringLeaf;
using docgen::TopLevel;

}  // namespace

std::shared_ptr<const JsonOutput> HealthCheckJsonOutput() {
  static const auto kOutput = [] {
    auto response = std::make_shared<corvane::gridd::daemon::HealthCheckResponse>();
    // The example reports RUNNING, which is one of the four statuses that the field description
    // lists.
    response->set_status(corvane::gridd::daemon::RUNNING);
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = ExampleValue::OfMessage(std::move(response)),
        .Fields = TopLevel({StringLeaf("status",
                                       "Current status of the local API service. Possible values: "
                                       "UNKNOWN, STARTING, RUNNING, STOPPING.")}),
    });
  }();
  return kOutput;
}

std::shared_ptr<const JsonOutput> ProjectInfoJsonOutput() {
  static const auto kOutput = [] {
    auto response = std::make_shared<corvane::gridd::daemon::ProjectInfoResponse>();
    // This example path is absolute, as the projectFilePath description requires, and it appears
    // only in the generated documentation.
    response->set_project_file_path("/root/path/to/your/project/gridara.json");
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = ExampleValue::OfMessage(std::move(response)),
        .Fields = TopLevel({Leaf("projectFilePath", Kind::kString,
                                 "Absolute path of the gridara.json file in use by the current "
                                 "instance of the Local API service.")}),
    });
  }();
  return kOutput;
}

}  // namespace nimbo::cmds::alpha::service
