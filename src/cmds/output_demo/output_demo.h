#pragma once

#include <memory>

#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::output_demo {

// The hidden `output-demo`: one line per log level, an error detail, a result and a final
// user-facing error, in the current output mode and level. Always ends with exit code 1.
std::unique_ptr<cli::Command> NewCmd(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::output_demo
