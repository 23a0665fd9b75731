#pragma once

#include "cmds/cmd_structure.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds::alpha::deployment {

// The `deployment` group with create, list and delete.
CmdStructure NewDeploymentCmdStructure(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::alpha::deployment
