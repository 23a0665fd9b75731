/*
 * Builds nimbo's command tree and its root-level behaviour. NewRootCmd creates each top-level
 * subtree, joins them under the root through CmdStructure::Build, and then configures the built
 * root: its output stream, the global flags, silenced error and usage printing, flag-name
 * normalisation and help. logDiagnosticDebugInformation is the root's persistent pre-run hook; it
 * returns an error when no logger or working directory is available.
 */
#include "cmds/root.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/sectioned_help.h"
#include "cmds/alpha/alpha.h"
#include "cmds/cmd_structure.h"
#include "cmds/completion/completion.h"
#include "cmds/doc/doc.h"
#include "cmds/output_demo/output_demo.h"
#include "cmds/version/version.h"
#include "globalopts/version.h"

namespace nimbo::cmds {
namespace {

// The flag-name normaliser: "dry_run" becomes "dry-run", so both spellings reach the same flag.
std::string UnderscoresToHyphens(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

}  // namespace

Error logDiagnosticDebugInformation(globalopts::GlobalOpts* global_opts,
                                    const std::vector<std::string>& process_args) {
  Result<std::unique_ptr<log::Logger>> logger = global_opts->ToLogger();
  // Either failure is returned from the hook rather than logged, because without a logger there is
  // nowhere to log it.
  if (!logger.ok()) {
    return Error::Format(
        "Fatal error: Failed to create logger: {}. Please make sure you have passed correct "
        "loggers configuration.",
        logger.error());
  }
  Result<std::string> cwd = global_opts->io().getcwd();
  if (!cwd.ok()) {
    return Error::Format("Fatal error: Failed to get current working directory: {}", cwd.error());
  }
  (*logger)->Debugf("Executing command: '{}' in '{}'. Version: '{}'", fmt::join(process_args, " "),
                    *cwd, globalopts::Version);
  return Error();
}

std::unique_ptr<cli::Command> NewRootCmd(globalopts::GlobalOpts* global_opts) {
  CmdStructure alpha = alpha::NewAlphaCmdStructure(global_opts);
  std::unique_ptr<cli::Command> version_cmd = version::NewVersionCommand(global_opts);
  std::unique_ptr<cli::Command> output_demo_cmd = output_demo::NewCmd(global_opts);
  std::unique_ptr<cli::Command> doc_cmd = doc::NewDocCmd(global_opts);
  std::unique_ptr<cli::Command> completion_cmd = completion::NewCompletionCmd();

  auto root = std::make_unique<cli::Command>();
  root->use = "nimbo";
  root->short_desc = "The Gridara Tool";
  root->persistent_pre_run = [global_opts](cli::Command&, const std::vector<std::string>&) {
    // Logs the full process argv, program name included, rather than the parsed arguments the hook
    // receives.
    return logDiagnosticDebugInformation(global_opts, global_opts->io().argv);
  };

  CmdStructure tree{std::move(root), {}};
  tree.Children.push_back(std::move(alpha));
  tree.Children.push_back(CmdStructure{std::move(version_cmd), {}});
  tree.Children.push_back(CmdStructure{std::move(output_demo_cmd), {}});
  tree.Children.push_back(CmdStructure{std::move(doc_cmd), {}});
  tree.Children.push_back(CmdStructure{std::move(completion_cmd), {}});
  // Build consumes the tree; the settings below are applied to the built root command, not to the
  // structure.
  std::unique_ptr<cli::Command> built = std::move(tree).Build();

  built->SetOut(global_opts->io().out);
  global_opts->AddFlags(*built);
  // With the library silenced, handleErrorAndExit is the only place that prints errors and sets
  // the exit code.
  built->SetSilenceErrors(true);
  built->SetSilenceUsage(true);
  built->SetGlobalNormalizationFunc(UnderscoresToHyphens);
  built->SetHelpFunc(cli::HelpFunc());
  return built;
}

}  // namespace nimbo::cmds
