#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/system_error_text.h"
#include "docgen/page_files.h"

namespace nimbo::docgen {
namespace {

// Names tried for a page's temporary file before giving up; each is unique to the process, so
// only leftovers of an earlier run with the same process id or planted files take them.
constexpr int kTempNameAttempts = 100;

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
  // A directory is refused as "access denied" here: say what POSIX systems say.
  if (IsDirectory(path)) return Error::Format("open {}: {}", path, ErrnoText(EISDIR));
  // The content goes to a new file beside the target, which then takes the target's name: a
  // link planted at the target is replaced rather than written through, and a failed write
  // leaves the old page or none, never a cut one.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp =
        path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    // Binary: text mode would write "\r\n" for every "\n".
    fd = _open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (fd < 0 && (errno != EEXIST || attempt == kTempNameAttempts)) {
      return Error::Format("open {}: {}", path, ErrnoText(errno));
    }
  }
  const auto fail = [&](const char* what, int err) {
    if (fd >= 0) _close(fd);
    _unlink(temp.c_str());
    return Error::Format("{} {}: {}", what, path, ErrnoText(err));
  };
  while (!content.empty()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(content.size(), 1u << 30));
    const int n = _write(fd, content.data(), chunk);
    if (n < 0) return fail("write", errno);
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  const int closed = _close(fd);
  fd = -1;
  if (closed != 0) return fail("close", errno);
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // The system's error, in the C library's terms as far as they go.
    const DWORD code = GetLastError();
    return fail("rename", code == ERROR_ACCESS_DENIED                                 ? EACCES
                          : code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC
                                                                                      : EIO);
  }
  return Error();
}

}  // namespace nimbo::docgen
