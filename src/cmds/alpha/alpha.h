#pragma once

#include "cmds/cmd_structure.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha {

// The `alpha` group with the `deployment` and `service` groups below it.
CmdStructure NewAlphaCmdStructure(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha
