/*
 * Creates the hidden completion command. It checks its single shell argument and writes that
 * shell's completion script, generated from the root of the command tree, to the command's output.
 */
#include "cmds/completion/completion.h"

#include <optional>
#include <ostream>

#include "cli/completion.h"
#include "errors/user_facing_error.h"
#include "text/go_quote.h"

namespace nimbo::cmds::completion {

std::unique_ptr<cli::Command> NewCompletionCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "completion [bash|zsh|fish|powershell]";
  cmd->short_desc = "Print a shell completion script.";
  cmd->example =
      "  source <(nimbo completion bash)\n"
      "  nimbo completion zsh > \"${fpath[1]}/_nimbo\"\n"
      "  nimbo completion fish | source\n"
      "  nimbo completion powershell | Out-String | Invoke-Expression";
  cmd->hidden = true;
  cmd->run = [](cli::Command& c, const std::vector<std::string>& args) -> Error {
    // Zero arguments, or more than one, are refused before any shell name is looked up.
    if (args.size() != 1) {
      return errors::NewUserFacingError(
          "Please name one shell to print the completion script for: bash, zsh, fish or "
          "powershell.");
    }
    const std::optional<cli::Shell> shell = cli::ShellNamed(args[0]);
    // An unrecognised name is refused, and the message quotes that name.
    if (!shell) {
      return errors::NewUserFacingError(
          "Unsupported shell {}. Please use one of: bash, zsh, fish or powershell.",
          text::Quote(args[0]));
    }
    // A script is raw text for the shell, so it bypasses the logger like help does.
    c.OutOrStdout() << cli::CompletionScript(c.Root(), *shell);
    return Error();
  };
  return cmd;
}

}  // namespace nimbo::cmds::completion
