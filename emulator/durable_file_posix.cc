/*
 * Writes `content` to path + ".tmp` in a loop of write calls, fsyncs and closes that file, renames
 * it over `path`, and then fsyncs the directory so that the rename itself survives a crash. Any
 * failure before the rename closes the file and unlinks the temp.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error_text.h"
#include "emulator/durable_file.h"

namespace nimbo::emulator {

Error ReplaceFileDurably(const std::string& path, std::string_view content) {
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error::Format("open {}: {}", temp, ErrnoText(errno));
  // The descriptor is closed only while it is still open. It is set to -1 once closed, so a
  // failing rename does not close it twice.
  const auto fail = [&](const char* what, const std::string& name, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Error::Format("{} {}: {}", what, name, ErrnoText(err));
  };
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    // A write broken by a signal is retried, and a short write leaves the rest for the next turn.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write", temp, errno);
    content.remove_prefix(static_cast<size_t>(n));
  }
  if (::fsync(fd) != 0) return fail("fsync", temp, errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close", temp, errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", path, errno);
  // The rename itself reaches the disk with its directory.
  const size_t slash = path.rfind('/');
  // For "a/b/state" this gives "a/b", for "/state" it gives "/", and for a bare "state" it gives
  // ".".
  const std::string dir =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return Error::Format("open {}: {}", dir, ErrnoText(errno));
  const int synced = ::fsync(dir_fd);
  // errno is saved before close, which may overwrite it.
  const int err = errno;
  ::close(dir_fd);
  if (synced != 0) return Error::Format("fsync {}: {}", dir, ErrnoText(err));
  return {};
}

}  // namespace nimbo::emulator
