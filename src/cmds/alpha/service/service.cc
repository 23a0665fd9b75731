#include "cmds/alpha/service/service.h"

namespace nimbo::cmds::alpha::service {

CmdStructure NewServiceCmdStructure(globalopts::GlobalOpts* globalOpts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "service";
  group->short_desc = "Commands related to the local API service";
  group->persistent_pre_run = [globalOpts](cli::Command&, const std::vector<std::string>&) {
    if (globalOpts->IsCloud()) {
      return Error::New("cannot run local 'service' commands against the cloud environment");
    }
    return Error();
  };
  globalopts::HideCloudGlobalOption(*group);

  CmdStructure structure{std::move(group), {}};
  structure.Children.push_back(CmdStructure{CreateHealthCheckCommand(globalOpts), {}});
  structure.Children.push_back(CmdStructure{CreateProjectInfoCommand(globalOpts), {}});
  return structure;
}

}  // namespace nimbo::cmds::alpha::service
