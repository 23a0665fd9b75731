#include "cmds/alpha/deployment/list.h"

#include "cmds/alpha/deployment/page_token_history.h"
#include "cmds/method_deps.h"
#include "errors/user_facing_error.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::deployment {
namespace {

// State of one list run: the --all switch, whether the page just printed asks for another, and
// the tokens followed so far.
struct ListWalk {
  bool list_all = false;
  bool next_page_requested = false;
  PageTokenHistory followed;
};

std::function<Error(cli::Command&, const google::protobuf::Message&)>
createListDeploymentResponseHandler(globalopts::GlobalOpts* global_opts,
                                    std::shared_ptr<ListWalk> walk) {
  return [global_opts, walk](cli::Command& cmd, const google::protobuf::Message& message) -> Error {
    Result<std::unique_ptr<log::Logger>> made = global_opts->ToLogger();
    if (!made.ok()) return made.error();
    log::Logger* logger = made->get();
    logger->GuaranteedOutputProto(&message);
    const auto& response =
        static_cast<const corvane::gridara::deployment::v1alpha1::ListDeploymentsResponse&>(
            message);
    if (!walk->list_all || response.next_page_token().empty()) return Error();
    if (!walk->followed.Follow(response.next_page_token())) {
      return Error::New(
          "The service returned a page token that this listing already followed; stopping "
          "instead of listing the same pages again without end.");
    }
    if (Error set_err = cmd.Flags().Set(listNextPageTokenFlag, response.next_page_token())) {
      return set_err;
    }
    walk->next_page_requested = true;
    return Error();
  };
}

}  // namespace

std::unique_ptr<cli::Command> CreateListDeploymentCommand(globalopts::GlobalOpts* global_opts) {
  auto walk = std::make_shared<ListWalk>();
  auto cmd = schema::NewDeploymentService_ListDeploymentsCommand(
      BindMethodDeps(global_opts, createListDeploymentResponseHandler(global_opts, walk)));

  auto generated_checks = cmd->pre_run;
  cmd->pre_run = [walk, generated_checks](cli::Command& c,
                                          const std::vector<std::string>& args) -> Error {
    cli::Flag* page_token = c.Flags().Lookup(listNextPageTokenFlag);
    if (walk->list_all && page_token != nullptr && !page_token->value->String().empty()) {
      return errors::NewUserFacingError(
          "The flags \"all\" and \"{}\" can not be set together. Please specify either \"all\" "
          "or \"{}\".",
          listNextPageTokenFlag, listNextPageTokenFlag);
    }
    return generated_checks ? generated_checks(c, args) : Error();
  };
  cmd->Flags().BoolVar(&walk->list_all, "all", "", false,
                       "List all the deployments in the project by following the pagination "
                       "tokens using the default or provided page size.");

  // Each page is requested, printed and followed one after the other; a loop keeps the stack
  // and memory flat however many pages there are.
  auto generated_run = cmd->run;
  cmd->run = [walk, generated_run](cli::Command& c, const std::vector<std::string>& args) -> Error {
    std::vector<std::string> page_args = args;
    walk->followed = PageTokenHistory();
    while (true) {
      walk->next_page_requested = false;
      if (Error err = generated_run(c, page_args)) return err;
      if (!walk->next_page_requested) return Error();
      page_args.clear();
    }
  };
  return cmd;
}

}  // namespace nimbo::cmds::alpha::deployment
