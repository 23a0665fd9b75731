// The console events that no test can send to a process under Wine, delivered to the handler by
// hand: Ctrl-Break, and the closing of the console, logoff and shutdown.
#include "base/console_events_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "base/interrupt.h"

namespace nimbo {
namespace {

struct Case {
  const char* name;
  DWORD event;
  int signo;
  bool holds_thread;  // the system ends the process as soon as the handler returns
};

constexpr Case kCases[] = {
    {"Ctrl-C", CTRL_C_EVENT, SIGINT, false},
    {"Ctrl-Break", CTRL_BREAK_EVENT, SIGINT, false},
    {"close", CTRL_CLOSE_EVENT, SIGTERM, true},
    {"logoff", CTRL_LOGOFF_EVENT, SIGTERM, true},
    {"shutdown", CTRL_SHUTDOWN_EVENT, SIGTERM, true},
};

TEST(ConsoleEventTest, DuringAWaitEachEventEndsItAsItsSignal) {
  for (const Case& c : kCases) {
    std::atomic<int> calls{0};
    InterruptibleWait wait([&calls] { ++calls; });
    if (c.holds_thread) {
      // The handler never returns from these: the process exits while it waits.
      std::thread([event = c.event] { OnConsoleEvent(event); }).detach();
    } else {
      EXPECT_TRUE(OnConsoleEvent(c.event)) << c.name;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
      SleepUnlessInterrupted(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls.load(), 1) << c.name;
    EXPECT_EQ(wait.Signal(), c.signo) << c.name;
    EXPECT_EQ(InterruptedExitStatus(wait.Signal()), static_cast<int>(STATUS_CONTROL_C_EXIT));
  }
}

TEST(ConsoleEventTest, OutsideAWaitEveryEventIsLeftToTheSystem) {
  {
    InterruptibleWait installs_the_handler([] {});
  }
  for (const Case& c : kCases) EXPECT_FALSE(OnConsoleEvent(c.event)) << c.name;
}

}  // namespace
}  // namespace nimbo
