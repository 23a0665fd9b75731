#pragma once

namespace nimbo::cli {

class Command;

// A console tool started by a double click in Windows' graphical shell would flash a window and
// vanish. In that case this tells the user to run it from a console, waits five seconds so the
// text can be read, and ends the process with status 1. Elsewhere no program starts that way,
// and this does nothing.
void ExitIfStartedFromGraphicalShell(Command& root);

}  // namespace nimbo::cli
