#include "cmds/alpha/alpha.h"

#include <memory>

#include "cmds/alpha/deployment/deployment.h"
#include "cmds/alpha/service/service.h"

namespace nimbo::cmds::alpha {

CmdStructure NewAlphaCmdStructure(globalopts::GlobalOpts* globalOpts) {
  CmdStructure deploymentGroup = deployment::NewDeploymentCmdStructure(globalOpts);
  CmdStructure serviceGroup = service::NewServiceCmdStructure(globalOpts);
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "alpha";
  cmd->short_desc = "Experimental commands (with alpha/beta maturity).";
  CmdStructure structure{std::move(cmd), {}};
  structure.Children.push_back(std::move(deploymentGroup));
  structure.Children.push_back(std::move(serviceGroup));
  return structure;
}

}  // namespace nimbo::cmds::alpha
