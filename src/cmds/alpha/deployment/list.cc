#include "cmds/alpha/deployment/list.h"

#include "cmds/method_deps.h"
#include "errors/user_facing_error.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::deployment {
namespace {

// State of one list run: the --all switch and whether the page just printed asks for another.
struct listWalk {
  bool listAll = false;
  bool nextPageRequested = false;
};

std::function<Error(cli::Command&, const google::protobuf::Message&)>
createListDeploymentResponseHandler(globalopts::GlobalOpts* globalOpts,
                                    std::shared_ptr<listWalk> walk) {
  return [globalOpts, walk](cli::Command& cmd, const google::protobuf::Message& message) -> Error {
    Result<std::unique_ptr<log::Logger>> made = globalOpts->ToLogger();
    if (!made.ok()) return made.error();
    log::Logger* logger = made->get();
    logger->GuaranteedOutputProto(&message);
    const auto& response =
        static_cast<const corvane::gridara::deployment::v1alpha1::ListDeploymentsResponse&>(
            message);
    if (!walk->listAll || response.next_page_token().empty()) return Error();
    if (Error setErr = cmd.Flags().Set(listNextPageTokenFlag, response.next_page_token())) {
      return setErr;
    }
    walk->nextPageRequested = true;
    return Error();
  };
}

}  // namespace

std::unique_ptr<cli::Command> CreateListDeploymentCommand(globalopts::GlobalOpts* globalOpts) {
  auto walk = std::make_shared<listWalk>();
  auto cmd = schema::NewDeploymentService_ListDeploymentsCommand(
      BindMethodDeps(globalOpts, createListDeploymentResponseHandler(globalOpts, walk)));

  auto generatedChecks = cmd->pre_run;
  cmd->pre_run = [walk, generatedChecks](cli::Command& c,
                                         const std::vector<std::string>& args) -> Error {
    cli::Flag* pageToken = c.Flags().Lookup(listNextPageTokenFlag);
    if (walk->listAll && pageToken != nullptr && pageToken->value->String() != "") {
      return errors::NewUserFacingError(
          "The flags \"all\" and \"{}\" can not be set together. Please specify either \"all\" "
          "or \"{}\".",
          listNextPageTokenFlag, listNextPageTokenFlag);
    }
    return generatedChecks ? generatedChecks(c, args) : Error();
  };
  cmd->Flags().BoolVar(&walk->listAll, "all", "", false,
                       "List all the deployments in the project by following the pagination "
                       "tokens using the default or provided page size.");

  // Each page is requested, printed and followed one after the other; a loop keeps the stack
  // and memory flat however many pages there are.
  auto generatedRun = cmd->run;
  cmd->run = [walk, generatedRun](cli::Command& c, const std::vector<std::string>& args) -> Error {
    std::vector<std::string> pageArgs = args;
    while (true) {
      walk->nextPageRequested = false;
      if (Error err = generatedRun(c, pageArgs)) return err;
      if (!walk->nextPageRequested) return Error();
      pageArgs.clear();
    }
  };
  return cmd;
}

}  // namespace nimbo::cmds::alpha::deployment
