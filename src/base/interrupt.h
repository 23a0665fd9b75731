#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace nimbo {

// Lets the user abandon a long wait with Ctrl-C without killing the process in the middle of
// its output. On POSIX systems the interrupts are SIGINT and SIGTERM; on Windows they are the
// console's Ctrl-C and Ctrl-Break (reported as SIGINT) and the closing of the console, logoff
// and shutdown (reported as SIGTERM). The first InterruptibleWait installs the handler (on POSIX
// systems unless the process started with the signal ignored); it catches an interrupt only
// while a wait exists, and at any other moment the interrupt has its default effect and ends
// the process.

// Pauses for the duration, or less when an interrupt arrives during an InterruptibleWait.
void SleepUnlessInterrupted(std::chrono::nanoseconds duration);

// The span of a wait that an interrupt may end. The owner checks Signal() after each step of
// its wait; `on_interrupt` runs once, on a watcher thread, as soon as an interrupt arrives, so
// that a blocking call can be cancelled. One wait at a time per process; an interrupt that
// arrived during a wait is forgotten when it ends.
class InterruptibleWait {
 public:
  explicit InterruptibleWait(std::function<void()> on_interrupt);
  ~InterruptibleWait();
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

  // The first interrupt that arrived during the wait, as a signal number (SIGINT or SIGTERM),
  // or 0.
  int Signal() const;

 private:
  // What ends the watcher thread when the wait ends; one kind per platform.
  class StopEvent;
  std::unique_ptr<StopEvent> stop_;
  std::thread watcher_;
};

// The exit status of a process that an interrupt ended, as the system's shells know it: on POSIX
// systems 128 plus the signal number (130, 143); on Windows STATUS_CONTROL_C_EXIT, the status the
// console gives any program that a console event ends.
int InterruptedExitStatus(int signo);

}  // namespace nimbo
