#include "cmds/alpha/service/service.h"

namespace nimbo::cmds::alpha::service {

CmdStructure NewServiceCmdStructure(globalopts::GlobalOpts* global_opts) {
  auto group = std::make_unique<cli::Command>();
  group->use = "service";
  group->short_desc = "Commands related to the local API service";
  group->persistent_pre_run = [global_opts](cli::Command&, const std::vector<std::string>&) {
    if (global_opts->IsCloud()) {
      return Error::New("cannot run local 'service' commands against the cloud environment");
    }
    return Error();
  };
  globalopts::HideCloudGlobalOption(*group);

  return DeferredGroup(std::move(group), [global_opts] {
    std::vector<CmdStructure> children;
    children.push_back(CmdStructure{CreateHealthCheckCommand(global_opts), {}});
    children.push_back(CmdStructure{CreateProjectInfoCommand(global_opts), {}});
    return children;
  });
}

}  // namespace nimbo::cmds::alpha::service
