/*
 * Tests ReuseTokenSource over a CountingSource whose tokens are numbered by fetch and whose
 * expiries read the fixture's `now` through a pointer, so a test moves time by assigning f.now and
 * counts fetches through f.base->fetches.
 */
#include "auth/reuse_token_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nimbo::auth {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// Grants "token-1", "token-2", ... each expiring `lifetime` after the clock's time, or none
// when `lifetime` is zero; fails instead while `failure` is set.
class CountingSource : public TokenSource {
 public:
  CountingSource(const TimePoint* now, std::chrono::seconds lifetime)
      : now_(now), lifetime_(lifetime) {}

  Result<Token> GetToken() override {
    // Counted before the delay, so overlapping fetches would show in the count even while one
    // sleeps.
    const int n = ++fetches;
    std::this_thread::sleep_for(delay);
    if (!failure.empty()) return Error::New(failure);
    Token token;
    token.access_token = "token-" + std::to_string(n);
    if (lifetime_ != 0s) token.expiry = *now_ + lifetime_;
    return token;
  }

  std::atomic<int> fetches{0};
  std::chrono::milliseconds delay{0};
  std::string failure;

 private:
  const TimePoint* now_;
  std::chrono::seconds lifetime_;
};

struct ReuseFixture {
  // `now` is declared before `base` and `source`, so it exists when they are built from it; the
  // clock lambda reads it on every call.
  explicit ReuseFixture(std::chrono::seconds lifetime)
      : base(std::make_shared<CountingSource>(&now, lifetime)),
        source(base, [this] { return now; }) {}

  std::string Access() {
    const Result<Token> token = source.GetToken();
    EXPECT_TRUE(token.ok()) << token.error().text();
    // An empty result makes the caller's comparison fail as well, after EXPECT_TRUE has reported
    // the error.
    return token.ok() ? token->access_token : "";
  }

  TimePoint now = TimePoint() + 1000h;
  std::shared_ptr<CountingSource> base;
  ReuseTokenSource source;
};

// Reuse stops exactly at expiry minus kExpiryMargin: one nanosecond earlier still returns token-1,
// since the check is a strict less-than.
TEST(ReuseTokenSourceTest, RefetchesFromTenSecondsBeforeExpiry) {
  ReuseFixture f(60s);
  EXPECT_EQ(f.Access(), "token-1");
  const TimePoint expiry = f.now + 60s;
  f.now = expiry - kExpiryMargin - 1ns;
  EXPECT_EQ(f.Access(), "token-1");
  f.now = expiry - kExpiryMargin;
  EXPECT_EQ(f.Access(), "token-2");
  EXPECT_EQ(f.base->fetches, 2);
}

TEST(ReuseTokenSourceTest, TokenWithoutExpiryIsReusedForever) {
  ReuseFixture f(0s);
  EXPECT_EQ(f.Access(), "token-1");
  f.now += 24h * 365 * 100;
  EXPECT_EQ(f.Access(), "token-1");
  EXPECT_EQ(f.base->fetches, 1);
}

// A token that expired at the clock's earliest time is expired: subtracting the margin from its
// expiry must not wrap around to a time far in the future.
TEST(ReuseTokenSourceTest, TokenExpiredAtTheEarliestTimeIsNotReused) {
  class ExpiredSource : public TokenSource {
   public:
    Result<Token> GetToken() override {
      Token token;
      token.access_token = "token-" + std::to_string(++fetches);
      token.expiry = TimePoint::min();
      return token;
    }
    int fetches = 0;
  };
  auto base = std::make_shared<ExpiredSource>();
  ReuseTokenSource source(base, [] { return TimePoint() + 1000h; });
  EXPECT_EQ(source.GetToken()->access_token, "token-1");
  EXPECT_EQ(source.GetToken()->access_token, "token-2");
}

// The failed call still counts as fetch 1, so the retry's token is token-2; no failure is held.
TEST(ReuseTokenSourceTest, FailureIsReturnedAndTheNextCallTriesAgain) {
  ReuseFixture f(60s);
  f.base->failure = "oauth2: \"invalid_grant\"";
  EXPECT_EQ(f.source.GetToken().error().text(), "oauth2: \"invalid_grant\"");
  f.base->failure.clear();
  EXPECT_EQ(f.Access(), "token-2");
}

// Eight threads start while the first fetch sleeps 50 ms with the lock held; the rest wait, then
// find token-1 valid.
TEST(ReuseTokenSourceTest, ConcurrentCallersShareOneFetch) {
  ReuseFixture f(3600s);
  f.base->delay = 50ms;
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (std::string& slot : got) {
    threads.emplace_back([&f, &slot] { slot = f.source.GetToken()->access_token; });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(f.base->fetches, 1);
  for (const std::string& access : got) EXPECT_EQ(access, "token-1");
}

}  // namespace
}  // namespace nimbo::auth
