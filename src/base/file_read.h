#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/result.h"

namespace nimbo {

// Which files ReadFileHead opens.
enum class FileKinds {
  // Whatever the path names: a regular file, or a pipe or device read until its end (a pipe
  // waits for its writer, as a shell's process substitution needs).
  kAny,
  // Regular files only. Anything else (a FIFO, a device, a socket) is refused before it is
  // read, without waiting on it: "<path> is not a regular file".
  kRegularOnly,
};

// Reads a file from its start, byte for byte, until its end or until `max_bytes` bytes are
// read, whichever comes first. A caller that asks for one byte more than it accepts learns
// that a file is too large without reading the rest of it, however large it is (a link to
// /dev/zero never ends). Failures read like "open <path>: no such file or directory" or
// "read <path>: is a directory".
Result<std::string> ReadFileHead(const std::string& path, std::size_t max_bytes,
                                 FileKinds kinds = FileKinds::kAny);

// Reads a whole file byte for byte, failing as ReadFileHead does; for files of a known origin
// and reasonable size.
inline Result<std::string> ReadWholeFile(const std::string& path) {
  return ReadFileHead(path, std::numeric_limits<std::size_t>::max());
}

}  // namespace nimbo
