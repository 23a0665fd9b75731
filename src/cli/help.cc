#include "cli/help.h"

#include <ostream>

#include "cli/layout_text.h"

namespace nimbo::cli {

std::string UsageString(Command& cmd) {
  std::string out = "Usage:";
  if (cmd.Runnable()) out += "\n  " + cmd.UseLine();
  const bool groups = cmd.HasAvailableSubCommands();
  if (groups) out += "\n  " + cmd.CommandPath() + " [command]";
  if (!cmd.aliases.empty()) out += "\n\nAliases:\n  " + cmd.NameAndAliases();
  if (!cmd.example.empty()) out += "\n\nExamples:\n" + cmd.example;
  if (groups) {
    out += "\n\nAvailable Commands:";
    for (const Command* child : cmd.Commands()) {
      if (child->IsListedInHelp()) {
        out += "\n  " + Rpad(child->Name(), child->NamePadding()) + " " + child->short_desc;
      }
    }
  }
  if (cmd.HasAvailableLocalFlags()) {
    out += "\n\nFlags:\n" + TrimRightSpace(cmd.LocalFlags().FlagUsages());
  }
  if (cmd.HasAvailableInheritedFlags()) {
    out += "\n\nGlobal Flags:\n" + TrimRightSpace(cmd.InheritedFlags().FlagUsages());
  }
  if (cmd.HasHelpSubCommands()) {
    out += "\n\nAdditional help topics:";
    for (const Command* child : cmd.Commands()) {
      if (child->IsAdditionalHelpTopicCommand()) {
        out += "\n  " + Rpad(child->CommandPath(), child->CommandPathPadding()) + " " +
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

void StandardHelp(Command& cmd, const std::vector<std::string>& /*args*/) {
  std::string page;
  const std::string& description = cmd.long_desc.empty() ? cmd.short_desc : cmd.long_desc;
  if (!description.empty()) page += TrimRightSpace(description) + "\n\n";
  if (cmd.Runnable() || cmd.HasSubCommands()) page += UsageString(cmd);
  cmd.OutOrStdout() << page;
}

}  // namespace nimbo::cli
