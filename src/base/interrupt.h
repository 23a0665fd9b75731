#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace nimbo {

// Lets the user abandon a long wait with Ctrl-C (SIGINT) or SIGTERM without killing the process
// in the middle of its output. The first InterruptibleWait installs the handlers (unless the
// process started with the signal ignored); they catch a signal only while a wait exists, and
// at any other moment the signal has its default effect and ends the process.

// Pauses for the duration, or less when a signal arrives during an InterruptibleWait.
void SleepUnlessInterrupted(std::chrono::nanoseconds duration);

// The span of a wait that a signal may end. The owner checks Signal() after each step of its
// wait; `on_interrupt` runs once, on a watcher thread, as soon as a signal arrives, so that a
// blocking call can be cancelled. One wait at a time per process; a signal that arrived during
// a wait is forgotten when it ends.
class InterruptibleWait {
 public:
  explicit InterruptibleWait(std::function<void()> on_interrupt);
  ~InterruptibleWait();
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

  // The first signal that arrived during the wait (SIGINT or SIGTERM), or 0.
  int Signal() const;

 private:
  int stop_fd_;
  std::thread watcher_;
};

}  // namespace nimbo
