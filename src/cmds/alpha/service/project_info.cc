#include "cmds/alpha/service/service.h"
#include "cmds/method_deps.h"
#include "rpc/response_handlers.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::service {

std::unique_ptr<cli::Command> CreateProjectInfoCommand(globalopts::GlobalOpts* globalOpts) {
  return schema::NewDaemonService_GetProjectInfoCommand(BindMethodDeps(
      globalOpts, [globalOpts](cli::Command&, const google::protobuf::Message& response) {
        return rpc::GenericHandleResponseAsJSON(response, globalOpts);
      }));
}

}  // namespace nimbo::cmds::alpha::service
