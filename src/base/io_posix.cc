#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/closed_stream.h"
#include "base/process_platform.h"

namespace nimbo {

// A standard descriptor closed at start is opened on /dev/null before anything else opens a
// file, so that no socket or file of the libraries takes its number and receives what was meant
// for the stream. Writes to a stream closed that way still fail, as they would have.
void PrepareStandardStreams() {
  static ClosedStreamBuffer closed;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd`, since the lower ones are open by now.
    const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
    if (fd == 1) std::cout.rdbuf(&closed);
    if (fd == 2) std::cerr.rdbuf(&closed);
  }
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<int> StandardErrorColumns() {
  winsize size{};
  // A terminal whose size was never set reports 0 columns.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

Result<std::string> CurrentDirectory() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return Error::New(std::strerror(errno));
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

}  // namespace nimbo
