#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_read.h"
#include "base/system_error_text.h"

namespace nimbo {

Result<std::string> ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error::Format("open {}: {}", path, ErrnoText(errno));
  std::string content;
  char buf[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      content.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return Error::Format("read {}: {}", path, ErrnoText(err));
    }
    break;
  }
  ::close(fd);
  return content;
}

}  // namespace nimbo
