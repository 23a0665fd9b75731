#pragma once

#include <string>
#include <utility>

#include "base/error.h"

namespace nimbo {

// A system error text as POSIX tools print it: first letter lower-cased ("connection refused").
std::string LowerFirst(std::string text);

// The system's text for an errno value, LowerFirst ("no such file or directory"), as path
// errors read.
std::string ErrnoText(int err);

// Reads a whole file byte for byte. Failures read like "open <path>: no such file or
// directory" or "read <path>: is a directory".
std::pair<std::string, Error> ReadWholeFile(const std::string& path);

}  // namespace nimbo
