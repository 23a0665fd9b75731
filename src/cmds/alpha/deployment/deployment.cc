/*
 * Builds the deployment command group; its create, list and delete commands are made only when
 * DeferredGroup asks for the group's children.
 */
#include "cmds/alpha/deployment/deployment.h"

#include "cmds/alpha/deployment/create.h"
#include "cmds/alpha/deployment/delete.h"
#include "cmds/alpha/deployment/list.h"

namespace nimbo::cmds::alpha::deployment {

CmdStructure NewDeploymentCmdStructure(globalopts::GlobalOpts* global_opts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "deployment";
  group->short_desc = "Commands related to Gridara deployments.";
  // The lambda keeps the global options pointer and uses it when the children are built, so those
  // options must outlive the command tree.
  return DeferredGroup(std::move(group), [global_opts] {
    std::vector<CmdStructure> children;
    children.push_back(CmdStructure{CreateCreateDeploymentCommand(global_opts), {}});
    children.push_back(CmdStructure{CreateListDeploymentCommand(global_opts), {}});
    children.push_back(CmdStructure{CreateDeleteDeploymentCommand(global_opts), {}});
    return children;
  });
}

}  // namespace nimbo::cmds::alpha::deployment
