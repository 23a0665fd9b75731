#include "cmds/alpha/deployment/create.h"

#include <fstream>
#include <sstream>

#include "base/file_read.h"
#include "cmds/alpha/deployment/long_running.h"
#include "cmds/method_deps.h"
#include "errors/user_facing_error.h"
#include "schema/service_commands.h"
#include "text/utf8.h"

namespace nimbo::cmds::alpha::deployment {

Error overrideLaunchConfigFlagValue(cli::Command& cmd) {
  const Result<std::string> flag = cmd.Flags().GetString(launchConfigFlag);
  if (!flag.ok()) return flag.error();
  const std::string& path = *flag;
  Result<std::string> read = ReadWholeFile(path);
  if (!read.ok()) return read.error();
  const std::string& content = *read;
  // A proto3 string must be UTF-8: refuse the file instead of sending corrupt data.
  if (!text::IsValidUtf8(content)) {
    return errors::NewUserFacingError(
        "The launch configuration file \"{}\" is not valid UTF-8 text. Please save it as "
        "UTF-8 encoded JSON.",
        path);
  }
  return cmd.Flags().Set(launchConfigFlag, content);
}

std::unique_ptr<cli::Command> CreateCreateDeploymentCommand(globalopts::GlobalOpts* global_opts) {
  auto cmd = schema::NewDeploymentService_CreateDeploymentCommand(
      BindMethodDeps(global_opts, createLongRunningOperationResponseHandler(global_opts)));
  if (cli::Flag* flag = cmd->Flags().Lookup(launchConfigFlag)) {
    flag->usage = "The path to the deployment launch config.";
  }
  auto generated = cmd->run;
  cmd->run = [generated](cli::Command& c, const std::vector<std::string>& args) -> Error {
    if (Error err = overrideLaunchConfigFlagValue(c)) return err;
    return generated(c, args);
  };
  return cmd;
}

}  // namespace nimbo::cmds::alpha::deployment
