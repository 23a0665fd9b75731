/*
 * Builds help output as a single string. UsageText appends each section through small lambdas that
 * begin every line with a newline, so no section leaves a trailing break and each heading follows
 * exactly one empty line; the final newline is added once at the end. StandardHelp puts the
 * trimmed description in front and writes the page to the command's output.
 */
#include "cli/help.h"

#include <ostream>

#include "cli/layout_text.h"
#include "cli/required.h"

namespace nimbo::cli {

std::string UsageText(Command& cmd, const HelpLayout& layout) {
  std::string out = "Usage:";
  auto line = [&](std::string_view text) {
    out += '\n';
    out += layout.indent;
    out += text;
  };
  auto heading = [&](std::string_view title) {
    out += "\n\n";
    out += title;
    out += ':';
  };
  // Skips a section whose flags are all hidden; trimming the listing's trailing newline keeps the
  // blank line before the next heading single.
  auto flag_section = [&](std::string_view title, const FlagSet& flags) {
    if (!flags.HasAvailableFlags()) return;
    heading(title);
    out += '\n';
    out += TrimRightSpace(flags.FlagUsages());
  };

  if (cmd.Runnable()) line(cmd.UseLine());
  const bool groups = cmd.HasAvailableSubCommands();
  if (groups) line(cmd.CommandPath() + " [command]");
  if (!cmd.aliases.empty()) {
    heading("Aliases");
    line(cmd.NameAndAliases());
  }
  if (!cmd.example.empty()) {
    heading("Examples");
    out += '\n';
    out += cmd.example;
  }
  if (groups) {
    heading("Available Commands");
    for (const Command* child : cmd.Commands()) {
      if (child->IsListedInHelp()) {
        // Names are padded to the width the command reports, so the short descriptions line up.
        line(Rpad(child->Name(), child->NamePadding()) + " " + child->short_desc);
      }
    }
  }
  const FlagSet& local = cmd.LocalFlags();
  // The split builds separate sets from the required mark; the standard layout keeps a single
  // section.
  if (layout.split_required_flags) {
    flag_section("Required Flags", RequiredFlagSet(local));
    flag_section("Optional Flags", OptionalFlagSet(local));
  } else {
    flag_section("Flags", local);
  }
  flag_section(layout.global_flags_heading, cmd.InheritedFlags());
  if (cmd.HasHelpSubCommands()) {
    heading("Additional help topics");
    for (const Command* child : cmd.Commands()) {
      if (child->IsAdditionalHelpTopicCommand()) {
        line(Rpad(child->CommandPath(), child->CommandPathPadding()) + " " + child->short_desc);
      }
    }
  }
  if (groups) {
    out += "\n\nUse \"" + cmd.CommandPath() +
           " [command] --help\" for more information about a command.";
  }
  return out + "\n";
}

std::string UsageString(Command& cmd) { return UsageText(cmd, kStandardHelpLayout); }

void StandardHelp(Command& cmd, const std::vector<std::string>& /*args*/) {
  std::string page;
  const std::string& description = cmd.long_desc.empty() ? cmd.short_desc : cmd.long_desc;
  if (!description.empty()) page += TrimRightSpace(description) + "\n\n";
  // A command that is neither runnable nor has subcommands, such as a help topic, gets only its
  // description, whose "\n\n" then ends the page.
  if (cmd.Runnable() || cmd.HasSubCommands()) page += UsageString(cmd);
  cmd.OutOrStdout() << page;
}

}  // namespace nimbo::cli
