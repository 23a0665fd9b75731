#include "log/status_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/io.h"
#include "log/human_logger.h"

namespace nimbo::log {
namespace {

constexpr char kErase[] = "\r\x1b[K";

TEST(StatusLineTest, EachStatusIsDrawnOverTheLastAndErasedBeforeOtherLines) {
  std::ostringstream terminal;
  StatusLine status(terminal, true);
  status.Show("one");
  status.Show("two");
  {
    auto hold = status.Hold();
    terminal << "a line\n";
  }
  { auto hold = status.Hold(); }  // nothing shown: nothing to erase
  status.Show("three");
  status.Show("");
  status.Show("");
  EXPECT_EQ(terminal.str(), std::string(kErase) + "\x1b[2mone\x1b[0m" + kErase +
                                "\x1b[2mtwo\x1b[0m" + kErase + "a line\n" + kErase +
                                "\x1b[2mthree\x1b[0m" + kErase);
}

TEST(StatusLineTest, AStatusStaysOneLineOfPlainText) {
  std::ostringstream terminal;
  StatusLine status(terminal, false);
  status.Show("a\nb\x1b[2J");
  EXPECT_EQ(terminal.str(), std::string(kErase) + "a\nb\\x1b[2J");

  terminal.str("");
  status.Show(std::string(100, 'x'));
  EXPECT_EQ(terminal.str(), std::string(kErase) + std::string(76, 'x') + "\u2026");
}

TEST(StatusLineTest, ShortenForStatusKeepsUtf8SequencesWhole) {
  EXPECT_EQ(ShortenForStatus("short", 5), "short");
  EXPECT_EQ(ShortenForStatus("abcdef", 5), "ab\u2026");
  // "é" is two bytes: a cut through it drops it whole.
  EXPECT_EQ(ShortenForStatus("abc\u00e9fgh", 7), "abc\u2026");
}

TEST(StatusLineTest, AStreamThatFailsEndsTheStatusButNotTheLinesAfterIt) {
  std::ostringstream terminal;
  StatusLine status(terminal, false);
  terminal.setstate(std::ios::badbit);
  status.Show("lost");
  EXPECT_TRUE(terminal.good());  // the failure is not left for the logger's next line
  status.Show("never");
  terminal << "line\n";
  EXPECT_EQ(terminal.str(), "line\n");
}

// Where the human-friendly logger shows statuses at all.
TEST(StatusLineTest, OnlyOnATerminalAtLevelsThatShowInformation) {
  std::ostringstream out, err;
  Io io;
  io.out = &out;
  io.err = &err;
  io.now = [] { return std::chrono::system_clock::time_point(); };
  const struct {
    bool terminal;
    Level level;
    bool shows;
  } cases[] = {
      {true, Level::kInfo, true},   {true, Level::kTrace, true},  {true, Level::kWarn, false},
      {true, Level::kError, false}, {false, Level::kInfo, false},
  };
  for (const auto& c : cases) {
    io.err_is_terminal = c.terminal;
    EXPECT_EQ(NewHumanFriendlyLogger(c.level, io)->ShowsStatus(), c.shows)
        << c.terminal << " " << static_cast<int>(c.level);
  }

  io.err_is_terminal = true;
  auto logger = NewHumanFriendlyLogger(Level::kInfo, io);
  logger->Status("waiting");
  logger->Infof("done");
  EXPECT_EQ(err.str(), std::string(kErase) + "\x1b[2mwaiting\x1b[0m" + kErase);
  EXPECT_EQ(out.str(), "\x1b[37mdone\x1b[0m\n");
}

}  // namespace
}  // namespace nimbo::log
