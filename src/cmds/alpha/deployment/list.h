/*
 * Declares the list command's factory and the name of the page-token flag that the list command
 * checks against --all.
 */
#pragma once

#include <memory>

#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

inline constexpr const char* listNextPageTokenFlag = "page-token";

std::unique_ptr<cli::Command> CreateListDeploymentCommand(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::deployment
