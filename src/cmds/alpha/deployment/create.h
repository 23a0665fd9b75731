#pragma once

#include <memory>

#include "base/error.h"
#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

inline constexpr const char* launchConfigFlag = "launch-config";

std::unique_ptr<cli::Command> CreateCreateDeploymentCommand(globalopts::GlobalOpts* global_opts);

// Replaces the --launch-config path by the content of the file it names.
Error overrideLaunchConfigFlagValue(cli::Command& cmd);

}  // namespace nimbo::cmds::alpha::deployment
