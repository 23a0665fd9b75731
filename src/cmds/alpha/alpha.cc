/*
 * Builds the alpha command and hands DeferredGroup a callback that creates the deployment and
 * service children with the captured global_opts. Those children are built only when the callback
 * is invoked, not when this function runs.
 */
#include "cmds/alpha/alpha.h"

#include <memory>

#include "cmds/alpha/deployment/deployment.h"
#include "cmds/alpha/service/service.h"

namespace nimbo::cmds::alpha {

CmdStructure NewAlphaCmdStructure(globalopts::GlobalOpts* global_opts) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "alpha";
  cmd->short_desc = "Experimental commands (with alpha/beta maturity).";
  return DeferredGroup(std::move(cmd), [global_opts] {
    std::vector<CmdStructure> children;
    children.push_back(deployment::NewDeploymentCmdStructure(global_opts));
    children.push_back(service::NewServiceCmdStructure(global_opts));
    return children;
  });
}

}  // namespace nimbo::cmds::alpha
