#include "cmds/alpha/deployment/deployment.h"

#include "cmds/alpha/deployment/create.h"
#include "cmds/alpha/deployment/delete.h"
#include "cmds/alpha/deployment/list.h"

namespace nimbo::cmds::alpha::deployment {

CmdStructure NewDeploymentCmdStructure(globalopts::GlobalOpts* globalOpts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "deployment";
  group->short_desc = "Commands related to Gridara deployments.";
  CmdStructure structure{std::move(group), {}};
  structure.Children.push_back(CmdStructure{CreateCreateDeploymentCommand(globalOpts), {}});
  structure.Children.push_back(CmdStructure{CreateListDeploymentCommand(globalOpts), {}});
  structure.Children.push_back(CmdStructure{CreateDeleteDeploymentCommand(globalOpts), {}});
  return structure;
}

}  // namespace nimbo::cmds::alpha::deployment
