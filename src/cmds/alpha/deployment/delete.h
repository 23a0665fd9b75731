/*
 * Declares the factory for the delete command of the deployment group.
 */
#pragma once

#include <memory>

#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

std::unique_ptr<cli::Command> CreateDeleteDeploymentCommand(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::deployment
