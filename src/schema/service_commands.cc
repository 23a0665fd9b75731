/*
 * Builds the command-line commands for five RPC methods of two services. Each factory looks up the
 * method's descriptor by name in the generated file that declares its service. It then hands that
 * descriptor, the default instances of the request and response types, and the caller's
 * dependencies to NewMethodCommand.
 */
#include "schema/service_commands.h"

#include <utility>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "google/longrunning/operations.pb.h"

namespace nimbo::schema {
namespace {

namespace deployment = corvane::gridara::deployment::v1alpha1;
namespace daemon = corvane::gridd::daemon;

// Reaches the DeploymentService file through the descriptor of one of its generated messages.
// Every lookup step is dereferenced directly, so the service and the named method must be declared
// in that file.
const google::protobuf::MethodDescriptor& DeploymentMethod(const char* name) {
  return *deployment::ListDeploymentsRequest::descriptor()
              ->file()
              ->FindServiceByName("DeploymentService")
              ->FindMethodByName(name);
}

// Same lookup for DaemonService, reached through the file of HealthCheckRequest.
const google::protobuf::MethodDescriptor& DaemonMethod(const char* name) {
  return *daemon::HealthCheckRequest::descriptor()
              ->file()
              ->FindServiceByName("DaemonService")
              ->FindMethodByName(name);
}

}  // namespace

std::unique_ptr<cli::Command> NewDeploymentService_ListDeploymentsCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("ListDeployments"),
                          deployment::ListDeploymentsRequest::default_instance(),
                          deployment::ListDeploymentsResponse::default_instance(), std::move(deps));
}

// CreateDeployment and DeleteDeployment answer with a google.longrunning.Operation rather than a
// deployment message, so that type's default instance is the response prototype.
std::unique_ptr<cli::Command> NewDeploymentService_CreateDeploymentCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("CreateDeployment"),
                          deployment::CreateDeploymentRequest::default_instance(),
                          google::longrunning::Operation::default_instance(), std::move(deps));
}

std::unique_ptr<cli::Command> NewDeploymentService_DeleteDeploymentCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DeploymentMethod("DeleteDeployment"),
                          deployment::DeleteDeploymentRequest::default_instance(),
                          google::longrunning::Operation::default_instance(), std::move(deps));
}

std::unique_ptr<cli::Command> NewDaemonService_HealthCheckCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DaemonMethod("HealthCheck"),
                          daemon::HealthCheckRequest::default_instance(),
                          daemon::HealthCheckResponse::default_instance(), std::move(deps));
}

// The method name and the message names differ here: GetProjectInfo takes ProjectInfoRequest and
// returns ProjectInfoResponse.
std::unique_ptr<cli::Command> NewDaemonService_GetProjectInfoCommand(MethodCommandDeps deps) {
  return NewMethodCommand(DaemonMethod("GetProjectInfo"),
                          daemon::ProjectInfoRequest::default_instance(),
                          daemon::ProjectInfoResponse::default_instance(), std::move(deps));
}

}  // namespace nimbo::schema
