#include "cmds/alpha/deployment/deployment.h"

#include "cmds/alpha/deployment/create.h"
#include "cmds/alpha/deployment/delete.h"
#include "cmds/alpha/deployment/list.h"

namespace nimbo::cmds::alpha::deployment {

CmdStructure NewDeploymentCmdStructure(globalopts::GlobalOpts* global_opts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "deployment";
  group->short_desc = "Commands related to Gridara deployments.";
  CmdStructure structure{std::move(group), {}};
  structure.Children.push_back(CmdStructure{CreateCreateDeploymentCommand(global_opts), {}});
  structure.Children.push_back(CmdStructure{CreateListDeploymentCommand(global_opts), {}});
  structure.Children.push_back(CmdStructure{CreateDeleteDeploymentCommand(global_opts), {}});
  return structure;
}

}  // namespace nimbo::cmds::alpha::deployment
