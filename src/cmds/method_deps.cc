#include "cmds/method_deps.h"

#include <utility>

namespace nimbo::cmds {

schema::MethodCommandDeps BindMethodDeps(
    globalopts::GlobalOpts* globalOpts,
    std::function<Error(cli::Command&, const google::protobuf::Message&)> responseHandler) {
  schema::MethodCommandDeps deps;
  deps.connectionFactory = [globalOpts] { return globalOpts->ToGRPCClientConn(); };
  deps.ctxFactory = [globalOpts] { return globalOpts->ToContext(); };
  deps.callOptionsFactory = [globalOpts] { (void)globalOpts->ToGRPCCallOpts(); };
  deps.responseHandler = std::move(responseHandler);
  deps.io = &globalOpts->io();
  return deps;
}

}  // namespace nimbo::cmds
