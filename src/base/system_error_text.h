#pragma once

#include <string>

namespace nimbo {

// A system error text as POSIX tools print it: first letter lower-cased ("connection refused").
std::string LowerFirst(std::string text);

// The system's text for an errno value, LowerFirst ("no such file or directory"), as path
// errors read.
std::string ErrnoText(int err);

// Why a write to a stream failed, from the errno value it left: the system's text, or "the
// stream refused the write" when it left none.
std::string WriteFailureText(int err);

}  // namespace nimbo
