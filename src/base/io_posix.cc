#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/closed_stream.h"
#include "base/interrupt.h"
#include "base/io.h"

namespace nimbo {
namespace {

// A standard descriptor closed at start is opened on /dev/null before anything else opens a
// file, so that no socket or file of the libraries takes its number and receives what was meant
// for the stream. Writes to a stream closed that way still fail, as they would have.
void HoldClosedStandardDescriptors() {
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

}  // namespace

Io& Io::Process() {
  static Io io = [] {
    HoldClosedStandardDescriptors();
    Io p;
    p.out = &std::cout;
    p.err = &std::cerr;
    p.getenv = [](const std::string& name) -> std::optional<std::string> {
      const char* v = std::getenv(name.c_str());
      if (v == nullptr) return std::nullopt;
      return std::string(v);
    };
    p.getcwd = []() -> Result<std::string> {
      std::string buf(4096, '\0');
      while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return Error::New(std::strerror(errno));
        buf.resize(buf.size() * 2);
      }
      buf.resize(std::strlen(buf.c_str()));
      return buf;
    };
    p.now = [] { return std::chrono::system_clock::now(); };
    // Ctrl-C or SIGTERM during an operation's wait cuts its pauses short (InterruptibleWait).
    p.sleep = SleepUnlessInterrupted;
    p.exit = [](int status) {
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(status);
    };
    return p;
  }();
  return io;
}

}  // namespace nimbo
