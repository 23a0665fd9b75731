#pragma once

#include <google/protobuf/any.pb.h>

#include <memory>
#include <utility>

#include "cli/command.h"
#include "cmds/cmd_structure.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

inline constexpr const char* launchConfigFlag = "launch-config";
inline constexpr const char* listNextPageTokenFlag = "page-token";

// The `deployment` group with create, list and delete.
CmdStructure NewDeploymentCmdStructure(globalopts::GlobalOpts* globalOpts);

std::unique_ptr<cli::Command> CreateCreateDeploymentCommand(globalopts::GlobalOpts* globalOpts);
std::unique_ptr<cli::Command> CreateDeleteDeploymentCommand(globalopts::GlobalOpts* globalOpts);
std::unique_ptr<cli::Command> CreateListDeploymentCommand(globalopts::GlobalOpts* globalOpts);

// Decodes a finished operation's response bytes as a Deployment, whatever its type URL says.
std::pair<std::unique_ptr<google::protobuf::Message>, Error> extractDeploymentFromResponse(
    const google::protobuf::Any* response);

// Replaces the --launch-config path by the content of the file it names.
Error overrideLaunchConfigFlagValue(cli::Command& cmd);

}  // namespace nimbo::cmds::alpha::deployment
