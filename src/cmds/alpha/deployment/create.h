#pragma once

#include <memory>

#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

inline constexpr const char* launchConfigFlag = "launch-config";

// The create command: --launch-config names a file (a pipe, such as a shell's process
// substitution, is read like one) whose content the request carries byte for byte.
std::unique_ptr<cli::Command> CreateCreateDeploymentCommand(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::deployment
