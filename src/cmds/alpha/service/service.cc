/*
 * Assembles the service command group for the local API service. Both of its commands come from
 * generated schema commands bound to a handler that prints the reply as JSON. The group is
 * deferred, so those commands are built only when the tree needs them. A persistent pre-run on the
 * group returns an error whenever the global options select the cloud.
 */
#include "cmds/alpha/service/service.h"

#include "cmds/method_deps.h"
#include "results/response_handlers.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::service {
namespace {

// Both commands print the service's answer as it is.
schema::MethodCommandDeps PrintingAnswer(globalopts::GlobalOpts* global_opts) {
  return BindMethodDeps(global_opts,
                        [global_opts](cli::Command&, const google::protobuf::Message& response) {
                          return results::GenericHandleResponseAsJSON(response, global_opts);
                        });
}

}  // namespace

std::unique_ptr<cli::Command> CreateHealthCheckCommand(globalopts::GlobalOpts* global_opts) {
  return schema::NewDaemonService_HealthCheckCommand(PrintingAnswer(global_opts));
}

std::unique_ptr<cli::Command> CreateProjectInfoCommand(globalopts::GlobalOpts* global_opts) {
  return schema::NewDaemonService_GetProjectInfoCommand(PrintingAnswer(global_opts));
}

CmdStructure NewServiceCmdStructure(globalopts::GlobalOpts* global_opts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "service";
  group->short_desc = "Commands related to the local API service";
  // This check runs before the command does, so no request is sent when the cloud environment is
  // selected.
  group->persistent_pre_run = [global_opts](cli::Command&, const std::vector<std::string>&) {
    if (global_opts->IsCloud()) {
      return Error::New("cannot run local 'service' commands against the cloud environment");
    }
    return Error();
  };
  // The cloud option is hidden on this group because the group refuses the cloud anyway.
  globalopts::HideCloudGlobalOption(*group);

  return DeferredGroup(std::move(group), [global_opts] {
    std::vector<CmdStructure> children;
    children.push_back(CmdStructure{CreateHealthCheckCommand(global_opts), {}});
    children.push_back(CmdStructure{CreateProjectInfoCommand(global_opts), {}});
    return children;
  });
}

}  // namespace nimbo::cmds::alpha::service
