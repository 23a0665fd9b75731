#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include "base/console_events_win.h"
#include "base/interrupt.h"
#include "base/time_arithmetic.h"

namespace nimbo {
namespace {

std::atomic<bool> waiting{false};
std::atomic<int> caught{0};

// Set from the moment an interrupt is caught during a wait until the next wait begins or the
// current one ends. Every sleeper and watcher waits on it and it resets only by hand, so nobody
// consumes the wake-up.
HANDLE WakeEvent() {
  static const HANDLE kEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return kEvent;
}

void ForgetSignal() {
  ResetEvent(WakeEvent());
  caught.store(0);
}

// Installs the handler once per process, so commands that never wait pay nothing for it. A
// process started with Ctrl-C ignored (a flag its children inherit) never sees it here.
void CatchInterrupts() {
  static const bool kInstalled = [] {
    WakeEvent();  // before the handler can run
    return SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  }();
  (void)kInstalled;
}

}  // namespace

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // Outside a wait the event keeps its usual meaning: the next handler, in the end the
  // system's, ends the process.
  if (!waiting.load()) return FALSE;
  const bool ends_session =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  int none = 0;
  caught.compare_exchange_strong(none, ends_session ? SIGTERM : SIGINT);
  SetEvent(WakeEvent());
  // The system ends the process as soon as a handler returns from these three; holding this
  // thread lets the wait report its end and exit by itself (the system gives it a few seconds).
  if (ends_session) Sleep(INFINITE);
  return TRUE;
}

class InterruptibleWait::StopEvent {
 public:
  StopEvent() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~StopEvent() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  StopEvent(const StopEvent&) = delete;
  StopEvent& operator=(const StopEvent&) = delete;

  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

void SleepUnlessInterrupted(std::chrono::nanoseconds duration) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = SaturatingAdd(Clock::now(), duration);
  while (true) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    // Rounded up, so that a remainder below a millisecond does not turn into a busy loop.
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const DWORD timeout = static_cast<DWORD>(std::min<long long>(millis, INFINITE - 1));
    if (WaitForSingleObject(WakeEvent(), timeout) == WAIT_OBJECT_0) return;
  }
}

InterruptibleWait::InterruptibleWait(std::function<void()> on_interrupt)
    : stop_(std::make_unique<StopEvent>()) {
  CatchInterrupts();
  ForgetSignal();
  waiting.store(true);
  if (stop_->handle() == nullptr) return;  // no watcher: a blocking call then runs to its end
  watcher_ = std::thread([stop = stop_->handle(), on_interrupt = std::move(on_interrupt)] {
    const HANDLE events[2] = {WakeEvent(), stop};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 &&
        WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) {
      on_interrupt();
    }
  });
}

InterruptibleWait::~InterruptibleWait() {
  waiting.store(false);
  if (watcher_.joinable()) {
    SetEvent(stop_->handle());
    watcher_.join();
  }
  ForgetSignal();
}

int InterruptibleWait::Signal() const { return caught.load(); }

int InterruptedExitStatus(int) { return static_cast<int>(STATUS_CONTROL_C_EXIT); }

}  // namespace nimbo
