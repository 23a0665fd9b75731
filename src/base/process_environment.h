#pragma once

#include <string>

namespace nimbo {

// Sets a variable of this process's environment, where both the C library and the system see
// it (gRPC reads it from the system on Windows); false on failure. The process's own settings
// only: everything else reads the environment through Io.
bool SetProcessEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace nimbo
