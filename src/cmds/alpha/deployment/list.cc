#include "cmds/alpha/deployment/list.h"

#include <optional>
#include <string>
#include <utility>

#include "cmds/alpha/deployment/page_token_history.h"
#include "cmds/method_deps.h"
#include "errors/user_facing_error.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "schema/service_commands.h"

namespace nimbo::cmds::alpha::deployment {
namespace {

namespace dpb = corvane::gridara::deployment::v1alpha1;

// State of one list run: the --all switch, and the walk's own page tokens and history.
struct ListWalk {
  bool list_all = false;
  // The page the next request asks for; none: the one --page-token names.
  std::optional<std::string> page_token;
  // Set by the page handler when the page just printed asks for another.
  std::optional<std::string> next_page_token;
  PageTokenHistory followed;
};

std::function<Error(cli::Command&, const google::protobuf::Message&)>
createListDeploymentResponseHandler(globalopts::GlobalOpts* global_opts,
                                    std::shared_ptr<ListWalk> walk) {
  return [global_opts, walk](cli::Command&, const google::protobuf::Message& message) -> Error {
    Result<std::unique_ptr<log::Logger>> made = global_opts->ToLogger();
    if (!made.ok()) return made.error();
    log::Logger* logger = made->get();
    logger->GuaranteedOutputProto(&message);
    const auto& response = static_cast<const dpb::ListDeploymentsResponse&>(message);
    if (!walk->list_all || response.next_page_token().empty()) return Error();
    if (!walk->followed.Follow(response.next_page_token())) {
      return Error::New(
          "The service returned a page token that this listing already followed; stopping "
          "instead of listing the same pages again without end.");
    }
    walk->next_page_token = response.next_page_token();
    return Error();
  };
}

}  // namespace

std::unique_ptr<cli::Command> CreateListDeploymentCommand(globalopts::GlobalOpts* global_opts) {
  auto walk = std::make_shared<ListWalk>();
  schema::MethodCommandDeps deps =
      BindMethodDeps(global_opts, createListDeploymentResponseHandler(global_opts, walk));
  deps.fill_request = [walk](cli::Command&, google::protobuf::Message& request) -> Error {
    if (walk->page_token) {
      static_cast<dpb::ListDeploymentsRequest&>(request).set_page_token(*walk->page_token);
    }
    return Error();
  };
  auto cmd = schema::NewDeploymentService_ListDeploymentsCommand(std::move(deps));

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

  // Each page is requested, printed and followed one after the other, every request built
  // from the same flags and the walk's own token; a loop keeps the stack and memory flat
  // however many pages there are.
  auto generated_run = cmd->run;
  cmd->run = [walk, generated_run](cli::Command& c, const std::vector<std::string>& args) -> Error {
    std::vector<std::string> page_args = args;
    walk->page_token.reset();
    walk->next_page_token.reset();
    walk->followed = PageTokenHistory();
    while (true) {
      if (Error err = generated_run(c, page_args)) return err;
      if (!walk->next_page_token) return Error();
      walk->page_token = std::exchange(walk->next_page_token, std::nullopt);
      page_args.clear();
    }
  };
  return cmd;
}

}  // namespace nimbo::cmds::alpha::deployment
