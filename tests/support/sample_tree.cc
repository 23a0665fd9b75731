/*
 * Builds a small command tree for CLI tests. Under app sit alpha, version, a hidden internal, and
 * labs with a hidden probe. Alpha holds deployment (create, list and a deprecated start) and
 * service (status). Each leaf's run, create's pre_run and the persistent pre-run hooks of root and
 * service append a line to calls, so tests can read the order in which hooks ran. SampleTree's
 * members receive the flag values and keep pointers to the commands. out and err capture the
 * root's output.
 */
#include "support/sample_tree.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace nimbo::testing {
namespace {

using cli::Command;

void Append(std::vector<std::string>* calls, const std::string& label, const Command& cmd,
            const std::vector<std::string>& args) {
  std::vector<std::string> words = {label, cmd.Name()};
  words.insert(words.end(), args.begin(), args.end());
  // Label "run", command "create" and args {"a", "b"} give "run create a b".
  calls->push_back(fmt::format("{}", fmt::join(words, " ")));
}

// A hook that records "<label> <command name> <args...>".
Command::RunFunc Record(std::vector<std::string>* calls, std::string label) {
  // The label is copied into the closure, so it outlives the caller's string.
  return [calls, label](Command& cmd, const std::vector<std::string>& args) -> Error {
    Append(calls, label, cmd, args);
    return {};
  };
}

// A new command; `kept`, when given, keeps its address.
std::unique_ptr<Command> NewCommand(std::string use, std::string short_desc,
                                    Command** kept = nullptr) {
  auto cmd = std::make_unique<Command>();
  cmd->use = std::move(use);
  cmd->short_desc = std::move(short_desc);
  // The pointer stays valid after the unique_ptr moves into a parent, because moving it leaves the
  // Command where it is.
  if (kept != nullptr) *kept = cmd.get();
  return cmd;
}

// A group of `children`, added in order. Children are added before their group joins its
// parent, as a tool builds its tree: the help pages pad names to the longest command path seen
// when each command was added.
template <typename... Children>
std::unique_ptr<Command> NewGroup(std::string use, std::string short_desc, Command** kept,
                                  Children... children) {
  std::unique_ptr<Command> group = NewCommand(std::move(use), std::move(short_desc), kept);
  (group->AddCommand(std::move(children)), ...);
  return group;
}

}  // namespace

SampleTree::SampleTree() {
  auto create_cmd = NewCommand("create", "Start a deployment.", &create);
  create->Flags().StringVar(&project_name, "project-name", "p", "", "The project name.");
  create->Flags().StringVar(&name, "name", "n", "", "The `NAME` of the deployment.");
  create->Flags().StringSliceVar(&tags, "tag", "", {}, "Tags of the deployment.");
  create->Flags().Int32Var(&count, "count", "", 0, "How many to start.");
  create->Flags().StringVar(&token, "token", "", "", "A secret token.");
  (void)create->MarkFlagRequired("project-name");
  (void)create->MarkFlagRequired("name");
  (void)create->MarkFlagRequired("token");
  (void)create->Flags().MarkHidden("token");
  // The line is recorded before the stored error is returned, so a test sees the hook ran even
  // when it makes create fail.
  create->pre_run = [this](Command& cmd, const std::vector<std::string>& args) -> Error {
    Append(&calls, "pre", cmd, args);
    return create_pre_run_error;
  };
  auto list_cmd = NewCommand("list", "List deployments.", &list);
  list->Flags().Int32Var(&page_size, "page-size", "", 20, "The page size.");
  list->Flags().StringVar(&view, "view", "v", "FULL", "The view.");
  // start, internal and probe are needed only while building, so their pointers stay local.
  Command* start = nullptr;
  auto start_cmd = NewCommand("start", "Start a deployment.", &start);
  start->deprecated = "use create";
  auto status_cmd = NewCommand("status", "Show the service status.", &status);
  auto version_cmd = NewCommand("version", "Display the version of this tool.", &version);
  Command* internal = nullptr;
  auto internal_cmd = NewCommand("internal", "Hidden internals.", &internal);
  Command* probe = nullptr;
  auto probe_cmd = NewCommand("probe", "A probe.", &probe);
  for (Command* leaf : {create, list, start, status, version, internal, probe}) {
    leaf->run = Record(&calls, "run");
  }
  internal->hidden = true;
  probe->hidden = true;

  // Built bottom-up as NewGroup requires: deployment and service are complete before alpha gets
  // them, and alpha before app.
  auto service_cmd =
      NewGroup("service", "Query the local service.", &service, std::move(status_cmd));
  service->persistent_pre_run = Record(&calls, "service-hook");
  auto alpha_cmd =
      NewGroup("alpha", "Alpha features.", &alpha,
               NewGroup("deployment", "Manage deployments.", &deployment, std::move(create_cmd),
                        std::move(list_cmd), std::move(start_cmd)),
               std::move(service_cmd));
  root = NewGroup("app", "A sample tool", nullptr, std::move(alpha_cmd), std::move(version_cmd),
                  std::move(internal_cmd),
                  NewGroup("labs", "Experiments.", nullptr, std::move(probe_cmd)));
  root->persistent_pre_run = Record(&calls, "root-hook");
  root->SetOut(&out);
  root->SetErr(&err);

  cli::FlagSet& globals = root->PersistentFlags();
  globals.BoolVar(&json, "json", "", false, "Machine-friendly output.");
  globals.StringVar(&log_level, "log_level", "", "info", "The log level.");
  globals.DurationVar(&request_timeout, "request_timeout", "", std::chrono::seconds(10),
                      "The request timeout.");
  globals.BoolVar(&cloud, "cloud", "", false, "Use the cloud.");
  (void)globals.MarkHidden("cloud");
  globals.StringVar(&endpoint, "endpoint", "", "127.0.0.1:9876", "The endpoint.");
  root->SetSilenceErrors(true);
  root->SetSilenceUsage(true);
  // Maps "request_timeout" to "request-timeout" and "log_level" to "log-level".
  root->SetGlobalNormalizationFunc([](std::string_view flag) {
    std::string normalized(flag);
    std::replace(normalized.begin(), normalized.end(), '_', '-');
    return normalized;
  });
}

}  // namespace nimbo::testing
