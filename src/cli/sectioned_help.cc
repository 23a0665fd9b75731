#include "cli/sectioned_help.h"

#include <ostream>

#include "cli/required.h"

namespace nimbo::cli {
namespace {

std::string SectionedHelp(Command& cmd) {
  std::string out = "Usage:";
  if (cmd.Runnable()) out += "\n" + cmd.UseLine();
  const bool groups = cmd.HasAvailableSubCommands();
  if (groups) out += "\n" + cmd.CommandPath() + " [command]";
  if (!cmd.aliases.empty()) out += "\n\nAliases:\n" + cmd.NameAndAliases();
  if (!cmd.example.empty()) out += "\n\nExamples:\n" + cmd.example;
  if (groups) {
    out += "\n\nAvailable Commands:";
    for (const Command* child : cmd.Commands()) {
      if (child->IsListedInHelp()) {
        out += "\n" + Rpad(child->Name(), child->NamePadding()) + " " + child->short_desc;
      }
    }
  }
  const FlagSet& local = cmd.LocalFlags();
  if (const FlagSet required = RequiredFlagSet(local); required.HasAvailableFlags()) {
    out += "\n\nRequired Flags:\n" + TrimRightSpace(required.FlagUsages());
  }
  if (const FlagSet optional = OptionalFlagSet(local); optional.HasAvailableFlags()) {
    out += "\n\nOptional Flags:\n" + TrimRightSpace(optional.FlagUsages());
  }
  if (cmd.HasAvailableInheritedFlags()) {
    out += "\n\nGlobal flags:\n" + TrimRightSpace(cmd.InheritedFlags().FlagUsages());
  }
  if (cmd.HasHelpSubCommands()) {
    out += "\n\nAdditional help topics:";
    for (const Command* child : cmd.Commands()) {
      if (child->IsAdditionalHelpTopicCommand()) {
        out += "\n" + Rpad(child->CommandPath(), child->CommandPathPadding()) + " " +
               child->short_desc;
      }
    }
  }
  if (groups) {
    out += "\n\nUse \"" + cmd.CommandPath() +
           " [command] --help\" for more information about a command.";
  }
  return out + "\n";
}

}  // namespace

HelpFunction HelpFunc() {
  return [](Command& cmd, const std::vector<std::string>& /*args*/) {
    cmd.OutOrStdout() << SectionedHelp(cmd);
  };
}

}  // namespace nimbo::cli
