#pragma once

#include <memory>

#include "cli/command.h"

namespace nimbo::cmds::completion {

// The hidden `completion`: prints a script that teaches bash, zsh, fish or PowerShell to
// complete nimbo's command lines. It works offline, from the command tree alone.
std::unique_ptr<cli::Command> NewCompletionCmd();

}  // namespace nimbo::cmds::completion
