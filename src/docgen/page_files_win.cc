#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "base/system_error_text.h"
#include "docgen/page_files.h"

namespace nimbo::docgen {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The attributes, or INVALID_FILE_ATTRIBUTES when nothing is there. Unlike the C library's
// stat, this accepts a directory's path with a trailing separator.
DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool IsDirectory(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "C:" names the working directory of a drive, which always exists.
bool IsDrive(const std::string& path) { return path.size() == 2 && path[1] == ':'; }

}  // namespace

Error MkdirAll(const std::string& path) {
  if (const DWORD attributes = Attributes(path); attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Error();
    return Error::Format("mkdir {}: {}", path, ErrnoText(ENOTDIR));
  }
  // The parent is the path without trailing separators and its last element.
  std::size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  std::size_t parent_end = end;
  while (parent_end > 0 && !IsSeparator(path[parent_end - 1])) --parent_end;
  if (parent_end > 1) {
    const std::string parent = path.substr(0, parent_end - 1);
    if (!IsDrive(parent)) {
      if (Error err = MkdirAll(parent)) return err;
    }
  }
  if (_mkdir(path.c_str()) != 0) {
    const int err = errno;
    // Someone else may have made it meanwhile.
    if (IsDirectory(path)) return Error();
    return Error::Format("mkdir {}: {}", path, ErrnoText(err));
  }
  return Error();
}

Error WriteFile(const std::string& path, std::string_view content) {
  // Binary: text mode would write "\r\n" for every "\n".
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int err = errno;
    // A directory is refused as "access denied" here: say what POSIX systems say.
    return Error::Format("open {}: {}", path,
                         ErrnoText(err == EACCES && IsDirectory(path) ? EISDIR : err));
  }
  while (!content.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(content.size(), 1u << 30));
    const int n = _write(fd, content.data(), chunk);
    if (n < 0) {
      const int err = errno;
      _close(fd);
      return Error::Format("write {}: {}", path, ErrnoText(err));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (_close(fd) != 0) return Error::Format("close {}: {}", path, ErrnoText(errno));
  return Error();
}

}  // namespace nimbo::docgen
