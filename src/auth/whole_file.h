#pragma once

#include <string>
#include <utility>

#include "base/error.h"

namespace nimbo::auth {

// The file's whole content, byte for byte. Failures read like "open <path>: no such file or
// directory" or "read <path>: is a directory": the step, the path and the system's reason.
std::pair<std::string, Error> ReadWholeFile(const std::string& path);

}  // namespace nimbo::auth
