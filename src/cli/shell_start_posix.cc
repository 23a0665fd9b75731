/*
 * Outside Windows there is no graphical-shell start to detect, so the check does nothing.
 */
#include "cli/shell_start.h"

namespace nimbo::cli {

void ExitIfStartedFromGraphicalShell(Command&) {}

}  // namespace nimbo::cli
