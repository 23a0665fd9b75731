#pragma once

#include <memory>

#include "cli/command.h"
#include "cmds/cmd_structure.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::service {

// The `service` group: local API service commands, refused against the cloud.
CmdStructure NewServiceCmdStructure(globalopts::GlobalOpts* global_opts);

std::unique_ptr<cli::Command> CreateHealthCheckCommand(globalopts::GlobalOpts* global_opts);
std::unique_ptr<cli::Command> CreateProjectInfoCommand(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::service
