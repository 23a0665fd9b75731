#pragma once

#include <google/protobuf/message.h>

#include <functional>

#include "globalopts/global_opts.h"
#include "schema/method_command.h"

namespace nimbo::cmds {

// The connection, context and call-options factories bound to the global options, with the
// command's response handler.
schema::MethodCommandDeps BindMethodDeps(
    globalopts::GlobalOpts* global_opts,
    std::function<Error(cli::Command&, const google::protobuf::Message&)> response_handler);

}  // namespace nimbo::cmds
