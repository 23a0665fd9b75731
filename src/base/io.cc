/*
 * Binds Io to the real process once, on the first call to Io::Process: the standard streams, the
 * environment, the working directory, the clock, the terminal queries, the interruptible sleep,
 * and an exit that flushes both streams first.
 */
#include "base/io.h"

#include <cstdlib>
#include <iostream>

#include "base/interrupt.h"
#include "base/process_platform.h"

namespace nimbo {

Io& Io::Process() {
  // A function-local static, so PrepareStandardStreams runs exactly once, before anything writes
  // to the streams.
  static Io io = [] {
    PrepareStandardStreams();
    Io p;
    p.out = &std::cout;
    p.err = &std::cerr;
    p.getenv = [](const std::string& name) -> std::optional<std::string> {
      const char* v = std::getenv(name.c_str());
      if (v == nullptr) return std::nullopt;
      return std::string(v);
    };
    p.getcwd = CurrentDirectory;
    p.err_is_terminal = StandardErrorIsTerminal();
    p.err_columns = StandardErrorColumns;
    p.now = [] { return std::chrono::system_clock::now(); };
    // An interrupt during an operation's wait cuts its pauses short (InterruptibleWait).
    p.sleep = SleepUnlessInterrupted;
    p.exit = [](int status) {
      std::cout.flush();
      std::cerr.flush();
      // _Exit runs no atexit handlers or static destructors, hence the explicit flushes above.
      std::_Exit(status);
    };
    return p;
  }();
  return io;
}

void Io::Exit(int status) const {
  exit(status);
  // Reached only when an `exit` binding returns.
  std::abort();
}

}  // namespace nimbo
