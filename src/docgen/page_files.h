#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace nimbo::docgen {

// Creates the directory and every missing parent; an existing directory is fine. Failures read
// like "mkdir <path>: not a directory".
Error MkdirAll(const std::string& path);

// Creates the file or replaces its content. Failures read like "open <path>: is a directory".
Error WriteFile(const std::string& path, std::string_view content);

}  // namespace nimbo::docgen
