/*
 * Builds the project-info command from the generated GetProjectInfo command, with a response
 * handler that prints the reply as JSON through the rpc response handlers.
 */
#include "cmds/alpha/service/service.h"
#include "cmds/method_deps.h"
#include "rpc/response_handlers.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::service {

std::unique_ptr<cli::Command> CreateProjectInfoCommand(globalopts::GlobalOpts* global_opts) {
  return schema::NewDaemonService_GetProjectInfoCommand(BindMethodDeps(
      global_opts, [global_opts](cli::Command&, const google::protobuf::Message& response) {
        return rpc::GenericHandleResponseAsJSON(response, global_opts);
      }));
}

}  // namespace nimbo::cmds::alpha::service
