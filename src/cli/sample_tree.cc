/*
 * Builds a fixed command tree for tests, with nested groups, a hidden command and persistent root
 * flags. Every hook appends "<label> <command name> <args...>" to the tree's shared calls vector,
 * so a test can read the order in which hooks fired from one list. Output and errors go to the
 * tree's out and err streams. The create pre-run returns create_pre_run_error, which a test can
 * set. Underscores in flag names are turned into hyphens.
 */
#include "cli/sample_tree.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "cli/required.h"

namespace nimbo::cli {
namespace {

void Append(std::vector<std::string>* calls, const std::string& label, const Command& cmd,
            const std::vector<std::string>& args) {
  std::vector<std::string> words = {label, cmd.Name()};
  words.insert(words.end(), args.begin(), args.end());
  // The label and the command name come first, then each argument, joined by single spaces; for
  // example, label "run", command list and args {"x"} give "run list x".
  calls->push_back(fmt::format("{}", fmt::join(words, " ")));
}

// A hook that records "<label> <command name> <args...>".
Command::RunFunc Record(std::vector<std::string>* calls, std::string label) {
  // Captures the calls pointer and a copy of the label; the pointer must stay valid as long as the
  // hook can run, and here it points into the tree itself.
  return [calls, label](Command& cmd, const std::vector<std::string>& args) -> Error {
    Append(calls, label, cmd, args);
    return {};
  };
}

std::unique_ptr<Command> NewCommand(std::string use, std::string short_desc) {
  auto cmd = std::make_unique<Command>();
  cmd->use = std::move(use);
  cmd->short_desc = std::move(short_desc);
  return cmd;
}

}  // namespace

SampleTree::SampleTree() {
  auto create_cmd = NewCommand("create", "Start a deployment.");
  create_cmd->Flags().StringVar(&project_name, "project-name", "p", "", "The project name.");
  create_cmd->Flags().StringVar(&name, "name", "n", "", "The `NAME` of the deployment.");
  create_cmd->Flags().StringSliceVar(&tags, "tag", "", {}, "Tags of the deployment.");
  create_cmd->Flags().Int32Var(&count, "count", "", 0, "How many to start.");
  create_cmd->Flags().StringVar(&token, "token", "", "", "A secret token.");
  (void)create_cmd->MarkFlagRequired("project-name");
  (void)create_cmd->MarkFlagRequired("name");
  (void)create_cmd->MarkFlagRequired("token");
  (void)create_cmd->Flags().MarkHidden("token");
  // Unlike the other hooks, create's pre-run records under "pre" and then hands
  // create_pre_run_error back to the command, so a test can make this step fail.
  create_cmd->pre_run = [this](Command& cmd, const std::vector<std::string>& args) -> Error {
    Append(&calls, "pre", cmd, args);
    return create_pre_run_error;
  };
  create_cmd->run = Record(&calls, "run");

  auto list_cmd = NewCommand("list", "List deployments.");
  list_cmd->Flags().Int32Var(&page_size, "page-size", "", 20, "The page size.");
  list_cmd->Flags().StringVar(&view, "view", "v", "FULL", "The view.");
  list_cmd->run = Record(&calls, "run");

  auto deployment_cmd = NewCommand("deployment", "Manage deployments.");
  // AddCommand takes ownership of the child; its return value is kept so tests can reach nested
  // commands directly, as tree.create does.
  create = deployment_cmd->AddCommand(std::move(create_cmd));
  list = deployment_cmd->AddCommand(std::move(list_cmd));

  auto status_cmd = NewCommand("status", "Show the service status.");
  status_cmd->run = Record(&calls, "run");
  auto service_cmd = NewCommand("service", "Query the local service.");
  // The service hook records as "service-hook" and the root hook as "root-hook", so a test can
  // tell which persistent hook ran for status.
  service_cmd->persistent_pre_run = Record(&calls, "service-hook");
  status = service_cmd->AddCommand(std::move(status_cmd));

  auto alpha_cmd = NewCommand("alpha", "Alpha features.");
  deployment = alpha_cmd->AddCommand(std::move(deployment_cmd));
  service = alpha_cmd->AddCommand(std::move(service_cmd));

  auto version_cmd = NewCommand("version", "Display the version of this tool.");
  version_cmd->run = Record(&calls, "run");
  auto internal_cmd = NewCommand("internal", "Hidden internals.");
  // Hidden, so the root's help page leaves it out of Available Commands.
  internal_cmd->hidden = true;
  internal_cmd->run = Record(&calls, "run");

  root = NewCommand("app", "A sample tool");
  root->persistent_pre_run = Record(&calls, "root-hook");
  alpha = root->AddCommand(std::move(alpha_cmd));
  version = root->AddCommand(std::move(version_cmd));
  root->AddCommand(std::move(internal_cmd));
  root->SetOut(&out);
  root->SetErr(&err);

  // Persistent flags on root reach every command below, which is why deeper help pages list them
  // under the global section.
  FlagSet& globals = root->PersistentFlags();
  globals.BoolVar(&json, "json", "", false, "Machine-friendly output.");
  globals.StringVar(&log_level, "log_level", "", "info", "The log level.");
  globals.DurationVar(&request_timeout, "request_timeout", "", std::chrono::seconds(10),
                      "The request timeout.");
  globals.BoolVar(&cloud, "cloud", "", false, "Use the cloud.");
  (void)globals.MarkHidden("cloud");
  globals.StringVar(&endpoint, "endpoint", "", "127.0.0.1:9876", "The endpoint.");
  root->SetSilenceErrors(true);
  root->SetSilenceUsage(true);
  // Maps every underscore to a hyphen; for example, log_level and request_timeout appear as
  // log-level and request-timeout on the help pages.
  root->SetGlobalNormalizationFunc([](std::string_view flag) {
    std::string normalized(flag);
    std::replace(normalized.begin(), normalized.end(), '_', '-');
    return normalized;
  });
}

}  // namespace nimbo::cli
