#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "base/interrupt.h"
#include "base/time_arithmetic.h"

namespace nimbo {
namespace {

// The signal handler touches only these, so they must be lock-free.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
std::atomic<bool> waiting{false};
std::atomic<int> caught{0};
std::atomic<int> wake_fd_for_handler{-1};

// Readable from the moment a signal is caught during a wait until the next wait begins or the
// current one ends. Every sleeper and watcher polls it, so nobody consumes the wake-up.
int WakeFd() {
  static const int kFd = [] {
    int created = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    wake_fd_for_handler.store(created);
    return created;
  }();
  return kFd;
}

void ForgetSignal() {
  uint64_t count = 0;
  while (::read(WakeFd(), &count, sizeof count) > 0) {
  }
  caught.store(0);
}

void WriteOne(int fd) {
  const uint64_t one = 1;
  ssize_t ignored = ::write(fd, &one, sizeof one);
  (void)ignored;  // a full counter already wakes every reader
}

extern "C" void OnSignal(int signo) {
  if (!waiting.load()) {
    // Outside a wait the signal keeps its usual meaning: once this handler returns, the
    // re-raised signal ends the process with the default action.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  const int saved_errno = errno;
  int none = 0;
  caught.compare_exchange_strong(none, signo);
  WriteOne(wake_fd_for_handler.load());
  errno = saved_errno;
}

void CatchUnlessIgnored(int signo) {
  struct sigaction previous {};
  if (::sigaction(signo, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
    return;  // started with the signal ignored (nohup, background jobs): keep it so
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  // The wake-up goes through the event descriptor, so interrupted system calls may restart.
  action.sa_flags = SA_RESTART;
  ::sigaction(signo, &action, nullptr);
}

// Installs the handlers once per process, so commands that never wait pay nothing for them.
void CatchInterrupts() {
  static const bool kInstalled = [] {
    WakeFd();  // before any handler can run
    CatchUnlessIgnored(SIGINT);
    CatchUnlessIgnored(SIGTERM);
    return true;
  }();
  (void)kInstalled;
}

}  // namespace

class InterruptibleWait::StopEvent {
 public:
  StopEvent() : fd_(::eventfd(0, EFD_CLOEXEC)) {}
  ~StopEvent() {
    if (fd_ >= 0) ::close(fd_);
  }
  StopEvent(const StopEvent&) = delete;
  StopEvent& operator=(const StopEvent&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

void SleepUnlessInterrupted(std::chrono::nanoseconds duration) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = SaturatingAdd(Clock::now(), duration);
  pollfd wake{WakeFd(), POLLIN, 0};
  while (true) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>((left - seconds).count())};
    if (::ppoll(&wake, 1, &timeout, nullptr) > 0) return;
  }
}

InterruptibleWait::InterruptibleWait(std::function<void()> on_interrupt)
    : stop_(std::make_unique<StopEvent>()) {
  CatchInterrupts();
  ForgetSignal();
  waiting.store(true);
  if (stop_->fd() < 0) return;  // no watcher: a blocking call then runs to its own end
  watcher_ = std::thread([stop_fd = stop_->fd(), on_interrupt = std::move(on_interrupt)] {
    pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    int ready;
    while ((ready = ::poll(fds, 2, -1)) < 0 && errno == EINTR) {
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0 && (fds[1].revents & POLLIN) == 0) {
      on_interrupt();
    }
  });
}

InterruptibleWait::~InterruptibleWait() {
  waiting.store(false);
  if (watcher_.joinable()) {
    WriteOne(stop_->fd());
    watcher_.join();
  }
  ForgetSignal();
}

int InterruptibleWait::Signal() const { return caught.load(); }

int InterruptedExitStatus(int signo) { return 128 + signo; }

}  // namespace nimbo
