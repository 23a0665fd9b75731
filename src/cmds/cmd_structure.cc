/*
 * Turns CmdStructure trees into commands, and wraps groups so that their children are built
 * lazily.
 */
#include "cmds/cmd_structure.h"

#include <utility>

namespace nimbo::cmds {

std::unique_ptr<cli::Command> CmdStructure::Build() && {
  std::vector<std::unique_ptr<cli::Command>> built;
  built.reserve(Children.size());
  // All children are built first, each with its own subtree already attached, and only then added
  // to this node in their listed order.
  for (CmdStructure& child : Children) built.push_back(std::move(child).Build());
  for (std::unique_ptr<cli::Command>& child : built) Cmd->AddCommand(std::move(child));
  return std::move(Cmd);
}

CmdStructure DeferredGroup(std::unique_ptr<cli::Command> group,
                           std::function<std::vector<CmdStructure>()> make_children) {
  group->DeferChildren(
      [make = std::move(make_children)] {
        std::vector<std::unique_ptr<cli::Command>> built;
        for (CmdStructure& child : make()) built.push_back(std::move(child).Build());
        return built;
      },
      /*any_available=*/true);
  // The group is returned with no eager children; its commands come from make_children only when
  // the tree asks for them.
  return CmdStructure{std::move(group), {}};
}

}  // namespace nimbo::cmds
