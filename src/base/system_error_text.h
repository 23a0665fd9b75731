#pragma once

#include <string>

namespace nimbo {

// A system error text as POSIX tools print it: first letter lower-cased ("connection refused").
std::string LowerFirst(std::string text);

// The system's text for an errno value, LowerFirst ("no such file or directory"), as path
// errors read.
std::string ErrnoText(int err);

}  // namespace nimbo
