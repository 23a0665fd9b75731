#pragma once

#include <functional>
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

// A group of commands the user can run, whose children `make_children` gives when the tree
// first needs them (cli::Command::DeferChildren): a command line builds only the groups it
// selects, and the schema descriptors behind the other groups' commands are never built. Help
// pages that merely list the group leave it unbuilt.
CmdStructure DeferredGroup(std::unique_ptr<cli::Command> group,
                           std::function<std::vector<CmdStructure>()> make_children);

}  // namespace nimbo::cmds
