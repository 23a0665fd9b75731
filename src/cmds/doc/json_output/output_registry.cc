/*
 * Collects the documented JSON output of each command, keyed by the full command path as typed,
 * for example nimbo alpha deployment list. Registration never fails on the spot: a duplicate path
 * is recorded as an error and replaces the earlier entry. ValidateJsonOutputs reports those errors
 * before it checks any individual output. RegisteredJsonOutputs fills one registry on first use
 * and returns it for the rest of the run.
 */
#include "cmds/doc/json_output/output_registry.h"

#include <fmt/format.h>

#include <utility>

#include "cmds/alpha/deployment/json_output.h"
#include "cmds/alpha/service/json_output.h"
#include "cmds/version/json_output.h"

namespace nimbo::cmds::doc::json_output {

void OutputRegistry::registerJsonOutput(const std::string& cmdPath,
                                        std::shared_ptr<const JsonOutput> output) {
  // A duplicate is kept as an error for ValidateJsonOutputs, and the assignment below still
  // overwrites the earlier output.
  if (JsonOutputs.contains(cmdPath)) {
    initErrs.push_back(
        Error::Format("failed to register JsonOutput, cmdPath {} is not unique", cmdPath));
  }
  JsonOutputs[cmdPath] = std::move(output);
}

Error OutputRegistry::ValidateJsonOutputs() const {
  // Registration errors are all joined into one message and returned before any output is
  // validated.
  if (!initErrs.empty()) {
    return Error::Format("errors occured while registering JsonOutputs: {}",
                         fmt::join(initErrs, ", "));
  }
  // Outputs are checked in map order, and the first failure ends the check with its command path
  // in the message.
  for (const auto& [cmdPath, output] : JsonOutputs) {
    if (Error err = ValidateJsonOutput(output.get())) {
      return Error::Format("failed validation for commandPath {}: {}", cmdPath, err);
    }
  }
  return Error();
}

const JsonOutput* OutputRegistry::Lookup(const std::string& cmdPath) const {
  auto it = JsonOutputs.find(cmdPath);
  // A path with no registered output gives nullptr.
  return it == JsonOutputs.end() ? nullptr : it->second.get();
}

// Each key must match the command path exactly as the documentation generator looks it up.
void registerJsonOutputs(OutputRegistry& registry) {
  registry.registerJsonOutput("nimbo alpha deployment create",
                              alpha::deployment::CreateDeploymentJsonOutput());
  registry.registerJsonOutput("nimbo alpha deployment delete",
                              alpha::deployment::DeleteDeploymentJsonOutput());
  registry.registerJsonOutput("nimbo alpha deployment list",
                              alpha::deployment::ListDeploymentJsonOutput());
  registry.registerJsonOutput("nimbo alpha service health-check",
                              alpha::service::HealthCheckJsonOutput());
  registry.registerJsonOutput("nimbo alpha service project-info",
                              alpha::service::ProjectInfoJsonOutput());
  registry.registerJsonOutput("nimbo version", version::VersionJsonOutput());
}

const OutputRegistry& RegisteredJsonOutputs() {
  static const OutputRegistry registry = [] {
    OutputRegistry r;
    registerJsonOutputs(r);
    return r;
  }();
  return registry;
}

}  // namespace nimbo::cmds::doc::json_output
