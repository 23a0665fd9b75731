#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/closed_stream.h"
#include "base/interrupt.h"
#include "base/io.h"

namespace nimbo {
namespace {

// A process started without a standard output or error handle has nothing to write the stream
// to: writes fail, so that output meant for it counts as not written.
void FailWritesToMissingStandardHandles() {
  static ClosedStreamBuffer closed;
  const auto missing = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  if (missing(STD_OUTPUT_HANDLE)) std::cout.rdbuf(&closed);
  if (missing(STD_ERROR_HANDLE)) std::cerr.rdbuf(&closed);
}

}  // namespace

Io& Io::Process() {
  static Io io = [] {
    FailWritesToMissingStandardHandles();
    // Text mode would turn every "\n" into "\r\n": the output is the same bytes as elsewhere.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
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
      while (_getcwd(buf.data(), static_cast<int>(buf.size())) == nullptr) {
        if (errno != ERANGE) return Error::New(std::strerror(errno));
        buf.resize(buf.size() * 2);
      }
      buf.resize(std::strlen(buf.c_str()));
      return buf;
    };
    p.now = [] { return std::chrono::system_clock::now(); };
    // Ctrl-C or the console's closing during an operation's wait cuts its pauses short
    // (InterruptibleWait).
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
