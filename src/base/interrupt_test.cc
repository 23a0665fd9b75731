#include "base/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

namespace nimbo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

class InterruptTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& p) { return p.param == SIGINT ? "SIGINT" : "SIGTERM"; });

TEST_P(InterruptTest, SignalDuringAWaitIsRecordedWakesTheSleeperAndRunsTheCallbackOnce) {
  std::atomic<int> calls{0};
  std::promise<void> called;
  InterruptibleWait wait([&] {
    if (calls.fetch_add(1) == 0) called.set_value();
  });
  EXPECT_EQ(wait.Signal(), 0);

  ::raise(GetParam());
  ::raise(GetParam() == SIGINT ? SIGTERM : SIGINT);  // the first signal is the one reported

  EXPECT_EQ(wait.Signal(), GetParam());
  EXPECT_EQ(called.get_future().wait_for(seconds(5)), std::future_status::ready);
  const Clock::time_point start = Clock::now();
  SleepUnlessInterrupted(seconds(10));
  EXPECT_LT(Clock::now() - start, seconds(1));
  EXPECT_EQ(calls.load(), 1);
}

TEST_P(InterruptTest, EndedWaitForgetsItsSignal) {
  {
    InterruptibleWait wait([] {});
    ::raise(GetParam());
    ASSERT_EQ(wait.Signal(), GetParam());
  }
  InterruptibleWait next([] {});
  EXPECT_EQ(next.Signal(), 0);
  const Clock::time_point start = Clock::now();
  SleepUnlessInterrupted(milliseconds(50));
  EXPECT_GE(Clock::now() - start, milliseconds(50));
}

TEST_P(InterruptTest, SignalOutsideAWaitEndsTheProcessAsUsual) {
  EXPECT_EXIT(
      {
        {
          InterruptibleWait ended([] {});
        }
        ::raise(GetParam());
        std::exit(0);
      },
      ::testing::KilledBySignal(GetParam()), "");
}

TEST_P(InterruptTest, SignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(GetParam(), SIG_IGN);
        InterruptibleWait wait([] {});
        ::raise(GetParam());
        std::exit(wait.Signal());
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nimbo
