#include "cmds/alpha/service/json_output.h"

#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"

namespace nimbo::cmds::alpha::service {
namespace {

using doc::json_output::ExampleValue;
using doc::json_output::FieldInfo;
using doc::json_output::JsonOutput;
using doc::json_output::Kind;

}  // namespace

std::shared_ptr<const JsonOutput> HealthCheckJsonOutput() {
  static const auto output = [] {
    auto response = std::make_shared<corvane::gridd::daemon::HealthCheckResponse>();
    response->set_status(corvane::gridd::daemon::RUNNING);
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = ExampleValue::OfMessage(std::move(response)),
        .Fields = std::make_shared<const FieldInfo>(FieldInfo{
            .Name = "top_level",
            .ChildFields = std::vector<FieldInfo>{{
                .Name = "status",
                .Kind = Kind::String,
                .Description = "Current status of the local API service. Possible values: "
                               "UNKNOWN, STARTING, RUNNING, STOPPING.",
                .ForceStringType = true,
            }},
        }),
    });
  }();
  return output;
}

std::shared_ptr<const JsonOutput> ProjectInfoJsonOutput() {
  static const auto output = [] {
    auto response = std::make_shared<corvane::gridd::daemon::ProjectInfoResponse>();
    response->set_project_file_path("/root/path/to/your/project/gridara.json");
    return std::make_shared<const JsonOutput>(JsonOutput{
        .StructuredExample = ExampleValue::OfMessage(std::move(response)),
        .Fields = std::make_shared<const FieldInfo>(FieldInfo{
            .Name = "top_level",
            .ChildFields = std::vector<FieldInfo>{{
                .Name = "projectFilePath",
                .Kind = Kind::String,
                .Description = "Absolute path of the gridara.json file in use by the current "
                               "instance of the Local API service.",
            }},
        }),
    });
  }();
  return output;
}

}  // namespace nimbo::cmds::alpha::service
