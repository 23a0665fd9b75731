#pragma once

#include <functional>

#include "base/error.h"
#include "cli/command.h"

namespace nimbo::docgen {

// Calls `visit` on `cmd` and on every visible command below it, each after its visible
// descendants, and stops at the first failure. Every generated reference (Markdown pages,
// manual pages) covers the commands this walk reaches.
Error VisitDocumentedCommands(cli::Command& cmd,
                              const std::function<Error(cli::Command& cmd)>& visit);

}  // namespace nimbo::docgen
