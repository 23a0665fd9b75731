/*
 * Tests level parsing and naming. Every accepted name parses to its level in mixed case. Near
 * misses such as a trailing space, an empty string or "warnings" are rejected with the untouched
 * text. LevelName writes "warning" for warn and "unknown" outside the table.
 */
#include "log/level.h"

#include <gtest/gtest.h>

namespace nimbo::log {
namespace {

TEST(ParseLevel, AcceptsEveryLevelNameIgnoringCase) {
  const struct {
    const char* text;
    Level want;
  } cases[] = {
      {"panic", Level::kPanic}, {"FATAL", Level::kFatal}, {"error", Level::kError},
      {"warn", Level::kWarn},   {"Warn", Level::kWarn},   {"WARNING", Level::kWarn},
      {"info", Level::kInfo},   {"Debug", Level::kDebug}, {"trace", Level::kTrace},
  };
  for (const auto& c : cases) {
    const Result<Level> level = ParseLevel(c.text);
    ASSERT_TRUE(level.ok()) << c.text;
    EXPECT_EQ(*level, c.want) << c.text;
  }
}

TEST(ParseLevel, RejectsOtherTextsWithTheTextAsTyped) {
  for (const char* text : {"verbose", "Verbose ", "", "warnings"}) {
    EXPECT_EQ(ParseLevel(text).error().text(), std::string("Not a valid logger level: ") + text);
  }
}

TEST(LevelName, WritesWarningForWarnAndUnknownOutsideTheTable) {
  EXPECT_EQ(LevelName(Level::kPanic), "panic");
  EXPECT_EQ(LevelName(Level::kWarn), "warning");
  EXPECT_EQ(LevelName(Level::kTrace), "trace");
  // 7 is one past kTrace, the last enumerator.
  EXPECT_EQ(LevelName(static_cast<Level>(7)), "unknown");
}

}  // namespace
}  // namespace nimbo::log
