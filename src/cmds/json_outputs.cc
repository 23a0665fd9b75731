/*
 * Maps each command path that prints results to a shared description of its JSON output.
 * registerJsonOutputs fills whatever registry it is given, so tests can build and alter their own
 * copies. RegisteredJsonOutputs builds the tool's registry once and then hands out only const
 * references to it.
 */
#include "cmds/json_outputs.h"

#include "cmds/alpha/deployment/json_output.h"
#include "cmds/alpha/service/json_output.h"
#include "cmds/version/json_output.h"

namespace nimbo::cmds {

void registerJsonOutputs(docgen::OutputRegistry& registry) {
  registry.registerJsonOutput("nimbo alpha deployment create",
                              alpha::deployment::CreateDeploymentJsonOutput());
  // The shown test expects this path to resolve to the same description object as create.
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

const docgen::OutputRegistry& RegisteredJsonOutputs() {
  // A function-local static is initialised exactly once, even when the first calls race, so only
  // one registry is ever built.
  static const docgen::OutputRegistry kRegistry = [] {
    docgen::OutputRegistry r;
    registerJsonOutputs(r);
    return r;
  }();
  return kRegistry;
}

}  // namespace nimbo::cmds
