#pragma once

#include "base/error.h"
#include "base/io.h"
#include "cli/command.h"
#include "globalopts/global_opts.h"

namespace nimbo::cmds {

// Runs one command line (io.argv) and ends the process through io.exit: status 0 after
// success or help, otherwise through handleErrorAndExit.
void Main(Io& io);
// The same with global options made by the caller (tests point them at local servers).
void Main(Io& io, globalopts::GlobalOpts& global_opts);

// The single error exit: classifies the error into one user-facing error, prints it and ends
// the process with its exit code. Prints two fallback lines when no logger can be built.
void handleErrorAndExit(globalopts::GlobalOpts* global_opts, const Error& err,
                        cli::Command* actual_cmd);

}  // namespace nimbo::cmds
