/*
 * Declares one factory per RPC method. Each factory takes its dependencies by value and returns a
 * new command owned by the caller, and its name joins service and method with an underscore.
 */
#pragma once

#include <memory>

#include "cli/command.h"
#include "schema/method_command.h"

namespace nimbo::schema {

// The commands of the annotated methods of DeploymentService and DaemonService.
std::unique_ptr<cli::Command> NewDeploymentService_ListDeploymentsCommand(MethodCommandDeps deps);
std::unique_ptr<cli::Command> NewDeploymentService_CreateDeploymentCommand(MethodCommandDeps deps);
std::unique_ptr<cli::Command> NewDeploymentService_DeleteDeploymentCommand(MethodCommandDeps deps);
std::unique_ptr<cli::Command> NewDaemonService_HealthCheckCommand(MethodCommandDeps deps);
std::unique_ptr<cli::Command> NewDaemonService_GetProjectInfoCommand(MethodCommandDeps deps);

}  // namespace nimbo::schema
