#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error_text.h"
#include "docgen/page_files.h"

namespace nimbo::docgen {
namespace {

// Names tried for a page's temporary file before giving up; each is unique to the process, so
// only leftovers of an earlier run with the same process id or planted files take them.
constexpr int kTempNameAttempts = 100;

bool IsDirectory(const std::string& path) {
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
  if (parent_end > 1) {
    if (Error err = MkdirAll(path.substr(0, parent_end - 1))) return err;
  }
  if (::mkdir(path.c_str(), 0755) != 0) {
    int err = errno;
    // Someone else may have made it meanwhile.
    if (IsDirectory(path)) return Error();
    return Error::Format("mkdir {}: {}", path, ErrnoText(err));
  }
  return Error();
}

Error WriteFile(const std::string& path, std::string_view content) {
  // A directory is refused; a symbolic link, whatever it points to, is replaced.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Error::Format("open {}: {}", path, ErrnoText(EISDIR));
  }
  // The content goes to a new file beside the target, which then takes the target's name: a
  // symbolic link planted at the target is replaced rather than written through, and a failed
  // write leaves the old page or none, never a cut one.
  int fd = -1;
  std::string temp;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = fmt::format("{}.{}-{}.tmp", path, ::getpid(), attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno != EEXIST || attempt == kTempNameAttempts)) {
      return Error::Format("open {}: {}", path, ErrnoText(errno));
    }
  }
  const auto fail = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Error::Format("{} {}: {}", what, path, ErrnoText(err));
  };
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write", errno);
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close", errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
  return Error();
}

}  // namespace nimbo::docgen
