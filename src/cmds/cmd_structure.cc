#include "cmds/cmd_structure.h"

#include <utility>

namespace nimbo::cmds {

std::unique_ptr<cli::Command> CmdStructure::Build() && {
  std::vector<std::unique_ptr<cli::Command>> built;
  built.reserve(Children.size());
  for (CmdStructure& child : Children) built.push_back(std::move(child).Build());
  for (std::unique_ptr<cli::Command>& child : built) Cmd->AddCommand(std::move(child));
  return std::move(Cmd);
}

}  // namespace nimbo::cmds
