#pragma once

#include "cli/command.h"
#include "cli/layout_text.h"

namespace nimbo::cli {

// The help function of the sectioned layout, for installing with Command::SetHelpFunc. The
// page has no description: "Usage:" with the use line and the "[command]" line, then aliases,
// examples, available commands, "Required Flags:" and "Optional Flags:" (the command's local
// flags split by the required mark), "Global flags:" (inherited ones), additional help topics
// and the closing hint; each section after the first follows an empty line and is left out
// when it would be empty. Only flag lines are indented. Written to the command's standard
// output.
HelpFunction HelpFunc();

}  // namespace nimbo::cli
