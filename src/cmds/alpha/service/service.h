#pragma once

#include <memory>

#include "cli/command.h"
#include "cmds/cmd_structure.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::service {

// The `service` group: local API service commands, refused against the cloud.
CmdStructure NewServiceCmdStructure(globalopts::GlobalOpts* globalOpts);

std::unique_ptr<cli::Command> CreateHealthCheckCommand(globalopts::GlobalOpts* globalOpts);
std::unique_ptr<cli::Command> CreateProjectInfoCommand(globalopts::GlobalOpts* globalOpts);

}  // namespace nimbo::cmds::alpha::service
