#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace nimbo::emulator {

// Replaces the file at `path` by one holding `content`, so that whenever the process or the
// machine stops, the path holds the old content or the new one, whole: the content goes to a
// new file beside it (path + ".tmp"), which is flushed to the disk and then renamed over
// `path`. Callers serialise their calls for one path. One source file per platform.
// Failures read like "write <path>: no space left on device".
Error ReplaceFileDurably(const std::string& path, std::string_view content);

}  // namespace nimbo::emulator
