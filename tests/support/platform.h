#pragma once

#include <string>

namespace nimbo::testing {

// Whether the tests run under Wine, which differs from Windows in a few known ways.
bool RunningUnderWine();

// Makes a FIFO (a named pipe in the file system) at `path`; false where the system has none
// (Windows) or it cannot be made there.
bool MakeFifo(const std::string& path);

}  // namespace nimbo::testing
