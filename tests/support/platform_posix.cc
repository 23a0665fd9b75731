/*
 * POSIX answers: never Wine; FIFOs through mkfifo.
 */
#include <sys/stat.h>

#include "support/platform.h"

namespace nimbo::testing {

bool RunningUnderWine() { return false; }

// 0600 gives the owner alone access. An existing path makes it fail.
bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace nimbo::testing
