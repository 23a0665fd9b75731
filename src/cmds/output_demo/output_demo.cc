/*
 * Defines the hidden output-demo command, which exercises the logger end to end. It writes one
 * message at each level, then an error detail, then a protobuf result sent as guaranteed output,
 * and finally returns a user-facing error. Which of these lines appear depends on the mode and
 * level of the logger built from the global options.
 */
#include "cmds/output_demo/output_demo.h"

#include "errors/user_facing_error.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::cmds::output_demo {

std::unique_ptr<cli::Command> NewCmd(globalopts::GlobalOpts* global_opts) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "output-demo";
  cmd->short_desc = "Runs a short demo of wide range of CLI output formats and conventions.";
  cmd->hidden = true;
  cmd->run = [global_opts](cli::Command&, const std::vector<std::string>&) -> Error {
    Result<std::unique_ptr<log::Logger>> made = global_opts->ToLogger();
    // Without a logger the run fails with that error before anything is printed.
    if (!made.ok()) return made.error();
    log::Logger* logger = made->get();
    logger->Infof("Is human-friendly mode: {}", logger->IsHumanFriendly());
    logger->Infof("This is info level logging");
    logger->Warnf("This is warning level logging");
    logger->Debugf("This is debug level logging");
    logger->Tracef("This is trace level logging");
    logger->DetailedErrorf("Some more details about your error above are {}", "emerging.");
    logger->Warnf("Guaranteed output coming right below:");

    // A one-entry list response filled with placeholder values, so the result printer gets a
    // message with a set enum status.
    corvane::gridara::deployment::v1alpha1::ListDeploymentsResponse response;
    auto* deployment = response.add_deployments();
    deployment->set_id("Guaranteeed dummy id");
    deployment->set_project_name("Guaranteeed dummy project name");
    deployment->set_name("Guaranteeed dummy deployment name");
    deployment->set_status(corvane::gridara::deployment::v1alpha1::Deployment::STOPPED);
    logger->GuaranteedOutputProto(&response);

    // The error is returned deliberately, so that every run also goes through the error exit.
    return errors::NewUserFacingError("test error returned from {}", "test command");
  };
  return cmd;
}

}  // namespace nimbo::cmds::output_demo
