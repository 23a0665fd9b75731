#include "cmds/alpha/alpha.h"

#include <memory>

namespace nimbo::cmds::alpha {

CmdStructure NewAlphaCmdStructure(globalopts::GlobalOpts* /*globalOpts*/) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "alpha";
  cmd->short_desc = "Experimental commands (with alpha/beta maturity).";
  return CmdStructure{std::move(cmd), {}};
}

}  // namespace nimbo::cmds::alpha
