#pragma once

#include <memory>

#include "base/error.h"
#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds {

// Builds the whole command tree under `nimbo`.
std::unique_ptr<cli::Command> NewRootCmd(globalopts::GlobalOpts* global_opts);

// The root's persistent pre-run hook: at debug level, logs the command line, the working
// directory and the version.
Error logDiagnosticDebugInformation(globalopts::GlobalOpts* global_opts,
                                    const std::vector<std::string>& process_args);

}  // namespace nimbo::cmds
