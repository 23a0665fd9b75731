#include "cmds/alpha/alpha.h"

#include <memory>

#include "cmds/alpha/deployment/deployment.h"
#include "cmds/alpha/service/service.h"

namespace nimbo::cmds::alpha {

CmdStructure NewAlphaCmdStructure(globalopts::GlobalOpts* global_opts) {
  CmdStructure deployment_group = deployment::NewDeploymentCmdStructure(global_opts);
  CmdStructure service_group = service::NewServiceCmdStructure(global_opts);
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "alpha";
  cmd->short_desc = "Experimental commands (with alpha/beta maturity).";
  CmdStructure structure{std::move(cmd), {}};
  structure.Children.push_back(std::move(deployment_group));
  structure.Children.push_back(std::move(service_group));
  return structure;
}

}  // namespace nimbo::cmds::alpha
