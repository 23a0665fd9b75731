#pragma once

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include <functional>
#include <memory>

#include "base/result.h"
#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

// Decodes a finished operation's response bytes as a Deployment, whatever its type URL says.
Result<std::unique_ptr<google::protobuf::Message>> extractDeploymentFromResponse(
    const google::protobuf::Any* response);

// The response handler of create and delete: follows the returned operation to its end on a
// connection of its own and prints the deployment it yields.
std::function<Error(cli::Command&, const google::protobuf::Message&)>
createLongRunningOperationResponseHandler(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::deployment
