#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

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
    if (fd_ >= 0) _close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool IsDirectory(const std::string& path) {
  struct _stat64 st {};
  return _stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR;
}

// A path that names something other than a file or a directory (a device such as NUL or COM1,
// a pipe): refused before it is opened, since opening some of them waits.
bool NamesNeitherFileNorDirectory(const std::string& path) {
  struct _stat64 st {};
  if (_stat64(path.c_str(), &st) != 0) return false;  // opening it says why
  const auto type = st.st_mode & _S_IFMT;
  return type != _S_IFREG && type != _S_IFDIR;
}

}  // namespace

Result<std::string> ReadFileHead(const std::string& path, std::size_t max_bytes, FileKinds kinds) {
  const bool regular_only = kinds == FileKinds::kRegularOnly;
  if (regular_only && NamesNeitherFileNorDirectory(path)) {
    return Error::Format("{} is not a regular file", path);
  }
  // Binary: text mode would drop the "\r" of every "\r\n".
  const Descriptor fd(_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
  if (fd.get() < 0) {
    const int err = errno;
    // Opening a directory is refused here, where POSIX systems refuse the read: say the same.
    if (err == EACCES && IsDirectory(path)) {
      return Error::Format("read {}: {}", path, ErrnoText(EISDIR));
    }
    return Error::Format("open {}: {}", path, ErrnoText(err));
  }
  // What was opened may differ from what was looked at: only a file on a disk counts.
  if (regular_only &&
      GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd.get()))) != FILE_TYPE_DISK) {
    return Error::Format("{} is not a regular file", path);
  }
  std::string content;
  char buf[1 << 16];
  while (content.size() < max_bytes) {
    const std::size_t want = std::min(sizeof buf, max_bytes - content.size());
    const int n = _read(fd.get(), buf, static_cast<unsigned>(want));
    if (n > 0) {
      content.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0) return Error::Format("read {}: {}", path, ErrnoText(errno));
    break;
  }
  return content;
}

}  // namespace nimbo
