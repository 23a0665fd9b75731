#pragma once

#include <memory>
#include <vector>

#include "cli/command.h"

namespace nimbo::cmds {

// One node of a command tree: a command and its ordered children. Build attaches the tree
// bottom-up (a group's commands are attached to it before it is attached to its parent).
struct CmdStructure {
  std::unique_ptr<cli::Command> Cmd;
  std::vector<CmdStructure> Children;

  std::unique_ptr<cli::Command> Build() &&;
};

}  // namespace nimbo::cmds
