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
    const auto [level, error] = ParseLevel(c.text);
    EXPECT_TRUE(error.ok()) << c.text;
    EXPECT_EQ(level, c.want) << c.text;
  }
}

TEST(ParseLevel, RejectsOtherTextsWithInfoAndTheTextAsTyped) {
  for (const char* text : {"verbose", "Verbose ", "", "warnings"}) {
    const auto [level, error] = ParseLevel(text);
    EXPECT_EQ(level, Level::kInfo);
    EXPECT_EQ(error.text(), std::string("Not a valid logger level: ") + text);
  }
}

TEST(LevelName, WritesWarningForWarnAndUnknownOutsideTheTable) {
  EXPECT_EQ(LevelName(Level::kPanic), "panic");
  EXPECT_EQ(LevelName(Level::kWarn), "warning");
  EXPECT_EQ(LevelName(Level::kTrace), "trace");
  EXPECT_EQ(LevelName(static_cast<Level>(7)), "unknown");
}

}  // namespace
}  // namespace nimbo::log
