#include "cmds/alpha/deployment/page_token_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbo::cmds::alpha::deployment {
namespace {

// Follows tokens[0], tokens[1], ... and then the cycle over `cycle` for ever; returns how many
// tokens were accepted before the first refusal, or -1 when none was refused within `limit`.
long AcceptedBeforeRefusal(const std::vector<std::string>& lead, int cycle, long limit) {
  PageTokenHistory history;
  long accepted = 0;
  for (const std::string& token : lead) {
    if (!history.Follow(token)) return accepted;
    ++accepted;
  }
  for (long i = 0; i < limit; ++i) {
    if (!history.Follow("c" + std::to_string(i % cycle))) return accepted;
    ++accepted;
  }
  return -1;
}

TEST(PageTokenHistoryTest, DistinctTokensAreAllFollowed) {
  PageTokenHistory history;
  for (int i = 0; i < 3 * static_cast<int>(PageTokenHistory::kRecentTokens); ++i) {
    ASSERT_TRUE(history.Follow("t" + std::to_string(i))) << i;
  }
}

TEST(PageTokenHistoryTest, ShortCycleIsRefusedAtItsFirstRepeat) {
  EXPECT_EQ(AcceptedBeforeRefusal({}, 1, 10), 1);
  EXPECT_EQ(AcceptedBeforeRefusal({"a", "b"}, 3, 10), 5);
  // Tokens that differ only in length or content are different tokens.
  PageTokenHistory history;
  EXPECT_TRUE(history.Follow("x"));
  EXPECT_TRUE(history.Follow("xx"));
  EXPECT_TRUE(history.Follow(std::string("x\0", 2)));
  EXPECT_FALSE(history.Follow("xx"));
}

TEST(PageTokenHistoryTest, CycleLongerThanTheRecentWindowIsStillRefused) {
  const int cycle = 3 * static_cast<int>(PageTokenHistory::kRecentTokens) + 7;
  long accepted = AcceptedBeforeRefusal({"a"}, cycle, 10L * cycle);
  EXPECT_GE(accepted, cycle + 1);
  EXPECT_NE(accepted, -1);
}

}  // namespace
}  // namespace nimbo::cmds::alpha::deployment
