#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace nimbo::cli {

// The standard help page: the long description (else the short one) and, for a runnable
// command or a group, its usage text. Written to the command's standard output.
void StandardHelp(Command& cmd, const std::vector<std::string>& args);

// The standard usage text: "Usage:" with the use line and the "[command]" line, aliases,
// examples, available commands, "Flags:", "Global Flags:", additional help topics and the
// closing hint, each indented by two spaces where it lists something. Ends with "\n".
std::string UsageString(Command& cmd);

}  // namespace nimbo::cli
