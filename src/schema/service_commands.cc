#include "schema/service_commands.h"

#include <utility>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"

namespace nimbo::schema {
namespace {

namespace deployment = corvane::gridara::deployment::v1alpha1;
namespace daemon = corvane::gridd::daemon;

const google::protobuf::MethodDescriptor& DeploymentMethod(const char* name) {
  return *deployment::ListDeploymentsRequest::descriptor()
              ->file()
              ->FindServiceByName("DeploymentService")
              ->FindMethodByName(name);
}

const google::protobuf::MethodDescriptor& DaemonMethod(const char* name) {
  return *daemon::HealthCheckRequest::descriptor()
              ->file()
              ->FindServiceByName("DaemonService")
              ->FindMethodByName(name);
}

}  // namespace

std::unique_ptr<cli::Command> NewDeploymentService_ListDeploymentsCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("ListDeployments"), std::move(deps));
}

std::unique_ptr<cli::Command> NewDeploymentService_CreateDeploymentCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("CreateDeployment"), std::move(deps));
}

std::unique_ptr<cli::Command> NewDeploymentService_DeleteDeploymentCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("DeleteDeployment"), std::move(deps));
}

std::unique_ptr<cli::Command> NewDaemonService_HealthCheckCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DaemonMethod("HealthCheck"), std::move(deps));
}

std::unique_ptr<cli::Command> NewDaemonService_GetProjectInfoCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DaemonMethod("GetProjectInfo"), std::move(deps));
}

}  // namespace nimbo::schema
