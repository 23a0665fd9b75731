/*
 * Checks InterruptibleWait and SleepUnlessInterrupted once for each interrupt the test support
 * lists as deliverable. Each test sends that interrupt to its own process, then checks what the
 * wait records, whether a sleeper wakes, how often the callback runs, and what an interrupt does
 * once no wait exists or when it was ignored at start.
 */
#include "base/interrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

#include "support/interrupts.h"

namespace nimbo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::DeliverableInterrupts;
using testing::InterruptSelf;
using Clock = std::chrono::steady_clock;

class InterruptTest : public ::testing::TestWithParam<int> {
 protected:
  // In the "threadsafe" style a death test runs in a freshly started copy of the test program
  // instead of a fork, which matters here because every wait starts a watcher thread.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::ValuesIn(DeliverableInterrupts()),
                         [](const auto& p) { return testing::InterruptName(p.param); });

TEST_P(InterruptTest, InterruptDuringAWaitIsRecordedWakesTheSleeperAndRunsTheCallbackOnce) {
  std::atomic<int> calls{0};
  std::promise<void> called;
  InterruptibleWait wait([&] {
    if (calls.fetch_add(1) == 0) called.set_value();
  });
  EXPECT_EQ(wait.Signal(), 0);

  InterruptSelf(GetParam());
  // The callback fulfils the promise only on its first call, so a ready future shows that the
  // watcher ran it; the five seconds only bound a watcher that never wakes.
  ASSERT_EQ(called.get_future().wait_for(seconds(5)), std::future_status::ready);
  for (int other : DeliverableInterrupts()) {
    if (other != GetParam()) InterruptSelf(other);  // the first one is reported
  }

  EXPECT_EQ(wait.Signal(), GetParam());
  // Returns at once; the margin is for a loaded machine, and only a pause that ran its course
  // exceeds it.
  const Clock::time_point start = Clock::now();
  SleepUnlessInterrupted(seconds(60));
  EXPECT_LT(Clock::now() - start, seconds(30));
  EXPECT_EQ(calls.load(), 1);
}

TEST_P(InterruptTest, EndedWaitForgetsItsInterrupt) {
  {
    InterruptibleWait wait([] {});
    InterruptSelf(GetParam());
    // The wake-up stays readable once the handler has written it, so this returns as soon as the
    // handler has run, long before ten seconds.
    SleepUnlessInterrupted(seconds(10));  // until the handler has run
    ASSERT_EQ(wait.Signal(), GetParam());
  }
  InterruptibleWait next([] {});
  // Starting a new wait cleared the previous wake-up and caught signal, so Signal() is 0 and the
  // 50 ms sleep below runs its full length.
  EXPECT_EQ(next.Signal(), 0);
  const Clock::time_point start = Clock::now();
  SleepUnlessInterrupted(milliseconds(50));
  EXPECT_GE(Clock::now() - start, milliseconds(50));
}

TEST_P(InterruptTest, InterruptOutsideAWaitEndsTheProcessAsUsual) {
  const int signo = GetParam();
  // The ended wait left the handler installed but not waiting, so the handler restores the default
  // action and re-raises, and the process dies before it reaches exit(42).
  EXPECT_EXIT(
      {
        {
          InterruptibleWait ended([] {});
        }
        InterruptSelf(signo);
        SleepUnlessInterrupted(seconds(5));
        std::exit(42);
      },
      [signo](int status) { return testing::EndedByInterrupt(status, signo); }, "");
}

TEST_P(InterruptTest, InterruptIgnoredAtStartStaysIgnored) {
  // Exit code 0 means Signal() stayed 0: no handler was installed for the ignored signal, so
  // nothing was caught.
  EXPECT_EXIT(
      {
        testing::IgnoreInterrupt(GetParam());
        InterruptibleWait wait([] {});
        InterruptSelf(GetParam());
        SleepUnlessInterrupted(milliseconds(200));  // time enough for a handler to run
        std::exit(wait.Signal());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nimbo
