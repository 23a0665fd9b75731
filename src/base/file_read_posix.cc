#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_read.h"
#include "base/system_error_text.h"

namespace nimbo {
namespace {

// Closes the descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<std::string> ReadFileHead(const std::string& path, std::size_t max_bytes, FileKinds kinds) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, which may never come; the flag
  // changes nothing for the reads of a regular file.
  const int flags =
      O_RDONLY | O_CLOEXEC | O_NOCTTY | (kinds == FileKinds::kRegularOnly ? O_NONBLOCK : 0);
  const Descriptor fd(::open(path.c_str(), flags));
  if (fd.get() < 0) return Error::Format("open {}: {}", path, ErrnoText(errno));
  if (kinds == FileKinds::kRegularOnly) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Error::Format("read {}: {}", path, ErrnoText(errno));
    // A directory fails as its read would.
    if (S_ISDIR(st.st_mode)) return Error::Format("read {}: {}", path, ErrnoText(EISDIR));
    if (!S_ISREG(st.st_mode)) return Error::Format("{} is not a regular file", path);
  }
  std::string content;
  char buf[1 << 16];
  while (content.size() < max_bytes) {
    const std::size_t want = std::min(sizeof buf, max_bytes - content.size());
    const ssize_t n = ::read(fd.get(), buf, want);
    if (n > 0) {
      content.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::Format("read {}: {}", path, ErrnoText(errno));
    break;
  }
  return content;
}

}  // namespace nimbo
