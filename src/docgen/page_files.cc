/*
 * Creates directories and writes page files through POSIX calls, turning each failure into an
 * Error with the operation, the path and the errno text. MkdirAll creates missing parents first;
 * WriteFile loops until all content is written, retrying on EINTR.
 */
#include "docgen/page_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_read.h"
#include "base/system_error_text.h"

namespace nimbo::docgen {
namespace {

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

Error MkdirAll(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return Error::Format("mkdir {}: {}", path, ErrnoText(ENOTDIR));
  }
  // The parent is the path without trailing slashes and its last element.
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t parent_end = end;
  while (parent_end > 0 && path[parent_end - 1] != '/') --parent_end;
  // A parent_end of 1 means the parent is the root "/", and 0 means a single relative element;
  // neither is created. For example, "a/b/" gives end 3 and parent_end 2, so "a" is made first.
  if (parent_end > 1) {
    if (Error err = MkdirAll(path.substr(0, parent_end - 1))) return err;
  }
  if (::mkdir(path.c_str(), 0755) != 0) {
    // errno is saved before is_directory runs, because its stat call may change errno.
    int err = errno;
    // Someone else may have made it meanwhile.
    if (is_directory(path)) return Error();
    return Error::Format("mkdir {}: {}", path, ErrnoText(err));
  }
  return Error();
}

Error WriteFile(const std::string& path, std::string_view content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error::Format("open {}: {}", path, ErrnoText(errno));
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return Error::Format("write {}: {}", path, ErrnoText(err));
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) return Error::Format("close {}: {}", path, ErrnoText(errno));
  return Error();
}

}  // namespace nimbo::docgen
