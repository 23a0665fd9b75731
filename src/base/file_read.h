#pragma once

#include <string>
#include <utility>

#include "base/error.h"
#include "base/result.h"

namespace nimbo {

// Reads a whole file byte for byte. Failures read like "open <path>: no such file or
// directory" or "read <path>: is a directory".
Result<std::string> ReadWholeFile(const std::string& path);

}  // namespace nimbo
