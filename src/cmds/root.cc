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

std::string underscoresToHyphens(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

}  // namespace

Error logDiagnosticDebugInformation(globalopts::GlobalOpts* globalOpts,
                                    const std::vector<std::string>& processArgs) {
  Result<std::unique_ptr<log::Logger>> logger = globalOpts->ToLogger();
  if (!logger.ok()) {
    return Error::Format(
        "Fatal error: Failed to create logger: {}. Please make sure you have passed correct "
        "loggers configuration.",
        logger.error());
  }
  Result<std::string> cwd = globalOpts->io().getcwd();
  if (!cwd.ok()) {
    return Error::Format("Fatal error: Failed to get current working directory: {}", cwd.error());
  }
  (*logger)->Debugf("Executing command: '{}' in '{}'. Version: '{}'", fmt::join(processArgs, " "),
                    *cwd, globalopts::Version);
  return Error();
}

std::unique_ptr<cli::Command> NewRootCmd(globalopts::GlobalOpts* globalOpts) {
  CmdStructure alpha = alpha::NewAlphaCmdStructure(globalOpts);
  std::unique_ptr<cli::Command> versionCmd = version::NewVersionCommand(globalOpts);
  std::unique_ptr<cli::Command> outputDemoCmd = output_demo::NewCmd(globalOpts);
  std::unique_ptr<cli::Command> docCmd = doc::NewDocCmd(globalOpts);
  std::unique_ptr<cli::Command> completionCmd = completion::NewCompletionCmd();

  auto root = std::make_unique<cli::Command>();
  root->use = "nimbo";
  root->short_desc = "The Gridara Tool";
  root->persistent_pre_run = [globalOpts](cli::Command&, const std::vector<std::string>&) {
    return logDiagnosticDebugInformation(globalOpts, globalOpts->io().argv);
  };

  CmdStructure tree{std::move(root), {}};
  tree.Children.push_back(std::move(alpha));
  tree.Children.push_back(CmdStructure{std::move(versionCmd), {}});
  tree.Children.push_back(CmdStructure{std::move(outputDemoCmd), {}});
  tree.Children.push_back(CmdStructure{std::move(docCmd), {}});
  tree.Children.push_back(CmdStructure{std::move(completionCmd), {}});
  std::unique_ptr<cli::Command> built = std::move(tree).Build();

  built->SetOut(globalOpts->io().out);
  globalOpts->AddFlags(*built);
  built->SetSilenceErrors(true);
  built->SetSilenceUsage(true);
  built->SetGlobalNormalizationFunc(underscoresToHyphens);
  built->SetHelpFunc(cli::HelpFunc());
  return built;
}

}  // namespace nimbo::cmds
