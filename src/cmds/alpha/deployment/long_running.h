#pragma once

#include <google/protobuf/message.h>

#include <functional>

#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

// The response handler of create and delete: follows the returned operation to its end on a
// connection of its own and prints the deployment it yields.
std::function<Error(cli::Command&, const google::protobuf::Message&)>
createLongRunningOperationResponseHandler(globalopts::GlobalOpts* globalOpts);

}  // namespace nimbo::cmds::alpha::deployment
