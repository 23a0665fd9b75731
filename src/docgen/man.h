#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/command.h"

namespace nimbo::docgen {

// The manual page name of a command path: words joined by "-", "_" replaced by "-", like the
// Markdown page names ("nimbo alpha deployment list" is nimbo-alpha-deployment-list).
std::string ManPageName(std::string_view cmd_path);

// The section 1 manual page of one command, in roff with the man macros: NAME, SYNOPSIS,
// DESCRIPTION, the command's own flags and the inherited ones, EXAMPLES when the command has
// them, and SEE ALSO the pages of its parent and visible children.
std::string ManPage(cli::Command& cmd);

// Writes `<name>.1` for `cmd` and every visible command below it into `dir`, in the order and
// with the failures of the Markdown pages.
Error WriteManPages(cli::Command& cmd, const std::string& dir);

}  // namespace nimbo::docgen
