#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/file_read.h"
#include "base/system_error_text.h"

namespace nimbo {

Result<std::string> ReadWholeFile(const std::string& path) {
  // Binary: text mode would drop the "\r" of every "\r\n".
  const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    const int err = errno;
    // Opening a directory is refused here, where POSIX systems refuse the read: say the same.
    struct _stat64 st {};
    if (err == EACCES && _stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFDIR) != 0) {
      return Error::Format("read {}: {}", path, ErrnoText(EISDIR));
    }
    return Error::Format("open {}: {}", path, ErrnoText(err));
  }
  std::string content;
  char buf[1 << 16];
  while (true) {
    const int n = _read(fd, buf, sizeof buf);
    if (n > 0) {
      content.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0) {
      const int err = errno;
      _close(fd);
      return Error::Format("read {}: {}", path, ErrnoText(err));
    }
    break;
  }
  _close(fd);
  return content;
}

}  // namespace nimbo
