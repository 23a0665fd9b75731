/*
 * Builds the delete command from the generated schema command, with a handler that follows the
 * returned long-running operation to its end and prints the resulting deployment.
 */
#include "cmds/alpha/deployment/delete.h"

#include "cmds/alpha/deployment/long_running.h"
#include "cmds/method_deps.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::deployment {

std::unique_ptr<cli::Command> CreateDeleteDeploymentCommand(globalopts::GlobalOpts* global_opts) {
  return schema::NewDeploymentService_DeleteDeploymentCommand(
      BindMethodDeps(global_opts, createLongRunningOperationResponseHandler(global_opts)));
}

}  // namespace nimbo::cmds::alpha::deployment
