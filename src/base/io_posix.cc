#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "base/interrupt.h"
#include "base/io.h"

namespace nimbo {

Io& Io::Process() {
  static Io io = [] {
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
