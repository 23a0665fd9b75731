#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace nimbo::cli {

// How a usage text lays out its sections; the sections and their order are the same in every
// layout.
struct HelpLayout {
  // Put before each line that lists a use line, the aliases, a command or a help topic. Flag
  // lines bring their own indentation.
  std::string_view indent;
  // Whether the command's local flags are listed as "Required Flags:" and "Optional Flags:"
  // (by the required mark) rather than as one "Flags:" section.
  bool split_required_flags = false;
  // The heading of the inherited flags, without the colon.
  std::string_view global_flags_heading;
};

// The standard layout: listed lines indented by two spaces, one "Flags:" section, "Global
// Flags:".
inline constexpr HelpLayout kStandardHelpLayout{"  ", false, "Global Flags"};

// The usage text in `layout`: "Usage:" with the use line and the "[command]" line, aliases,
// examples, available commands, the local flags, the inherited flags, additional help topics
// and the closing hint. Each section after the first follows an empty line and is left out
// when it would be empty. Ends with "\n".
std::string UsageText(Command& cmd, const HelpLayout& layout);

// The standard help page: the long description (else the short one) and, for a runnable
// command or a group, its usage text. Written to the command's standard output.
void StandardHelp(Command& cmd, const std::vector<std::string>& args);

// The usage text in the standard layout.
std::string UsageString(Command& cmd);

}  // namespace nimbo::cli
