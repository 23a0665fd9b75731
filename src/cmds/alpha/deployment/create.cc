#include "cmds/alpha/deployment/create.h"

#include "base/file_read.h"
#include "client/connection.h"
#include "cmds/alpha/deployment/long_running.h"
#include "cmds/method_deps.h"
#include "errors/user_facing_error.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "schema/service_commands.h"
#include "text/utf8.h"

namespace nimbo::cmds::alpha::deployment {
namespace {

// Puts the content of the file that --launch-config names into the request's launch
// configuration. Refuses a file larger than a request may be, or one that is not UTF-8 text.
Error ReadLaunchConfigIntoRequest(cli::Command& cmd, google::protobuf::Message& request) {
  const Result<std::string> flag = cmd.Flags().GetString(launchConfigFlag);
  if (!flag.ok()) return flag.error();
  const std::string& path = *flag;
  // One byte more than a request may hold tells a file too large from one that fits.
  Result<std::string> read = ReadFileHead(path, client::kMaxRequestBytes + 1);
  if (!read.ok()) return read.error();
  if (read->size() > client::kMaxRequestBytes) {
    return errors::NewUserFacingError(
        "The launch configuration file \"{}\" is larger than {} bytes, the largest request the "
        "service accepts.",
        path, client::kMaxRequestBytes);
  }
  // A proto3 string must be UTF-8: refuse the file instead of sending corrupt data.
  if (!text::IsValidUtf8(*read)) {
    return errors::NewUserFacingError(
        "The launch configuration file \"{}\" is not valid UTF-8 text. Please save it as "
        "UTF-8 encoded JSON.",
        path);
  }
  static_cast<corvane::gridara::deployment::v1alpha1::CreateDeploymentRequest&>(request)
      .mutable_deployment()
      ->mutable_launch_config()
      ->set_config_json(*std::move(read));
  return Error();
}

}  // namespace

std::unique_ptr<cli::Command> CreateCreateDeploymentCommand(globalopts::GlobalOpts* global_opts) {
  schema::MethodCommandDeps deps =
      BindMethodDeps(global_opts, createLongRunningOperationResponseHandler(global_opts));
  deps.fill_request = ReadLaunchConfigIntoRequest;
  auto cmd = schema::NewDeploymentService_CreateDeploymentCommand(std::move(deps));
  if (cli::Flag* flag = cmd->Flags().Lookup(launchConfigFlag)) {
    flag->usage = "The path to the deployment launch config.";
  }
  return cmd;
}

}  // namespace nimbo::cmds::alpha::deployment
