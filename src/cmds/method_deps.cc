/*
 * Bundles what a method command needs to run: factories that build a gRPC connection and a context
 * from the global options each time they are called, the command's response handler, and the
 * process's I/O.
 */
#include "cmds/method_deps.h"

#include <utility>

namespace nimbo::cmds {

schema::MethodCommandDeps BindMethodDeps(
    globalopts::GlobalOpts* global_opts,
    std::function<Error(cli::Command&, const google::protobuf::Message&)> response_handler) {
  schema::MethodCommandDeps deps;
  // The lambdas capture the raw pointer, so the options must outlive the returned deps; nothing is
  // connected here, only when a factory is called.
  deps.connectionFactory = [global_opts] { return global_opts->ToGRPCClientConn(); };
  deps.ctxFactory = [global_opts] { return global_opts->ToContext(); };
  deps.responseHandler = std::move(response_handler);
  deps.io = &global_opts->io();
  return deps;
}

}  // namespace nimbo::cmds
