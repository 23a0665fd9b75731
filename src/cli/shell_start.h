#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nimbo::cli {

class Command;

// A console tool started by a double click in Windows' graphical shell would flash a window and
// vanish. In that case this tells the user to run it from a console, waits five seconds so the
// text can be read, and ends the process with status 1. Elsewhere no program starts that way,
// and this does nothing.
void ExitIfStartedFromGraphicalShell(Command& root);

// The file name of the program that runs as this process's parent ("explorer.exe"); none when
// the process has no parent or the system cannot tell.
using ParentProgramLookup = std::function<std::optional<std::string>()>;

// Whether the process was started from the graphical shell: its parent is the shell's program.
// A start from a console, a script or any other program is not.
bool StartedFromGraphicalShell(const ParentProgramLookup& parent_program);

}  // namespace nimbo::cli
