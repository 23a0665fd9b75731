#pragma once

#include <string>

namespace nimbo::testing {

// Sets a variable of this process's environment, where both the C library and the system
// (gRPC reads it there on Windows) see it; false on failure.
bool SetEnv(const std::string& name, const std::string& value);

}  // namespace nimbo::testing
