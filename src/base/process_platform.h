#pragma once

#include <optional>
#include <string>

#include "base/result.h"

namespace nimbo {

// What Io::Process needs from the platform (io_posix.cc, io_win.cc).

// Readies the standard output and error streams before anything writes to them or opens a file.
void PrepareStandardStreams();

// Whether standard error is a terminal that can show a status line drawn over itself.
bool StandardErrorIsTerminal();

// The width in columns of the terminal (on Windows, the console window) that standard error
// is, as it is now; nullopt when standard error is none or the width is unknown.
std::optional<int> StandardErrorColumns();

// The process's working directory.
Result<std::string> CurrentDirectory();

}  // namespace nimbo
