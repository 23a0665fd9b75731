/*
 * Reads a file whole with raw POSIX calls into one growing buffer, retrying calls cut short by a
 * signal. Any open or read failure becomes an error that names the step, the path and the system's
 * reason.
 */
#include "auth/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

namespace nimbo::auth {
namespace {

// Lowercases the first letter of the reason so the text reads like "open <path>: no such file or
// directory".
Error SystemError(const char* step, const std::string& path, int error) {
  std::string reason = std::generic_category().message(error);
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return Error::Format("{} {}: {}", step, path, reason);
}

}  // namespace

std::pair<std::string, Error> ReadWholeFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {"", SystemError("open", path, errno)};
  std::string content;
  struct stat info {};
  // The size is only a hint: the file may change while it is read.
  const size_t expected =
      ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  size_t used = 0;
  for (;;) {
    // Keeps at least 4096 free bytes. The stat size plus one lets a file of unchanged size be read
    // in one pass: for 10000 bytes the first buffer holds 10001.
    if (content.size() - used < 4096)
      content.resize(std::max({used + 4096, expected + 1, 2 * used}));
    const ssize_t n = ::read(fd, content.data() + used, content.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return {"", SystemError("read", path, error)};
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  // Trims the unused tail of the buffer.
  content.resize(used);
  return {std::move(content), Error()};
}

}  // namespace nimbo::auth
