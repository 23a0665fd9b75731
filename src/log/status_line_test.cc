#include "log/status_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/io.h"
#include "log/human_logger.h"

namespace nimbo::log {
namespace {

constexpr char kErase[] = "\r\x1b[K";

// A terminal of a fixed width, or of unknown width.
StatusLine::Columns Width(std::optional<int> columns) {
  return [columns] { return columns; };
}

TEST(StatusLineTest, EachStatusIsDrawnOverTheLastAndErasedBeforeOtherLines) {
  std::ostringstream terminal;
  StatusLine status(terminal, true, Width(80));
  status.Show("one", "");
  status.Show("two", " 2s");
  {
    auto hold = status.Hold();
    terminal << "a line\n";
  }
  { auto hold = status.Hold(); }  // nothing shown: nothing to erase
  status.Show("three", "");
  status.Show("", "");
  status.Show("", "");
  EXPECT_EQ(terminal.str(), std::string(kErase) + "\x1b[2mone\x1b[0m" + kErase +
                                "\x1b[2mtwo 2s\x1b[0m" + kErase + "a line\n" + kErase +
                                "\x1b[2mthree\x1b[0m" + kErase);
}

// Control characters of either part are escaped before the line is measured.
TEST(StatusLineTest, AStatusStaysOneRowOfPlainText) {
  std::ostringstream terminal;
  StatusLine status(terminal, false, Width(80));
  status.Show("a\nb\r\x1b[2J\tc", "\x07");
  EXPECT_EQ(terminal.str(), std::string(kErase) + "a\\nb\\r\\x1b[2J\\tc\\x07");
}

// The line fits in the terminal's width less its last column, asked at every drawing: the
// text is cut in display columns after escaping, and the kept end never is.
TEST(StatusLineTest, EachDrawingFitsTheTerminalAsWideAsItIsThen) {
  const std::string name = "operations/" + std::string(60, 'x');
  const std::string escapes(10, '\x01');  // 40 columns once escaped
  const struct {
    const char* name;
    std::optional<int> columns;
    std::string text;
    std::string kept_end;
    std::string drawn;  // empty: nothing drawn
  } cases[] = {
      {"fits", 50, "Waiting for x", "\u2026 3s", "Waiting for x\u2026 3s"},
      {"one column short of the edge", 21, "Waiting for xxxx", "\u2026 3s",
       "Waiting for xxxx\u2026 3s"},
      {"up to the edge", 20, "Waiting for xxxx", "\u2026 3s", "Waiting for xx\u2026\u2026 3s"},
      {"cut at 30", 30, "Waiting for " + name, "\u2026 12s",
       "Waiting for operations/\u2026\u2026 12s"},
      {"cut at 50", 50, "Waiting for " + name, "\u2026 12s",
       "Waiting for operations/" + std::string(20, 'x') + "\u2026\u2026 12s"},
      {"unknown width is 80", std::nullopt, std::string(100, 'y'), " 1s",
       std::string(75, 'y') + "\u2026 1s"},
      {"escapes are counted as shown", 30, "Waiting for " + escapes, "\u2026 1s",
       "Waiting for \\x01\\x01\\x01\u2026\u2026 1s"},
      {"wide characters are counted as two", 12, "\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57", " 1s",
       "\u6f22\u5b57\u6f22\u2026 1s"},
      {"only the end fits", 6, "Waiting", "\u2026 1s", "\u2026\u2026 1s"},
      {"not even the end fits", 4, "Waiting", "\u2026 1s", ""},
      {"a terminal of no width", 0, "Waiting", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream terminal;
    StatusLine status(terminal, true, Width(c.columns));
    status.Show(c.text, c.kept_end);
    EXPECT_EQ(terminal.str(),
              c.drawn.empty() ? "" : std::string(kErase) + "\x1b[2m" + c.drawn + "\x1b[0m");
  }

  // A terminal made narrower between two drawings: the second fits the new width, and a
  // status too wide for it erases the one before.
  std::ostringstream terminal;
  int columns = 80;
  StatusLine status(terminal, false, [&columns] { return std::optional<int>(columns); });
  const std::string text = "Waiting for operations/" + std::string(30, 'x');
  status.Show(text, "\u2026 1s");
  columns = 30;
  status.Show(text, "\u2026 2s");
  columns = 4;
  status.Show(text, "\u2026 3s");
  EXPECT_EQ(terminal.str(), std::string(kErase) + text + "\u2026 1s" + kErase +
                                "Waiting for operations/x\u2026\u2026 2s" + kErase);
}

TEST(StatusLineTest, AStreamThatFailsEndsTheStatusButNotTheLinesAfterIt) {
  std::ostringstream terminal;
  StatusLine status(terminal, false, Width(80));
  terminal.setstate(std::ios::badbit);
  status.Show("lost", "");
  EXPECT_TRUE(terminal.good());  // the failure is not left for the logger's next line
  status.Show("never", "");
  terminal << "line\n";
  EXPECT_EQ(terminal.str(), "line\n");
}

// Where the human-friendly logger shows statuses at all, and how wide it takes the terminal.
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
  io.err_columns = [] { return std::optional<int>(8); };
  auto logger = NewHumanFriendlyLogger(Level::kInfo, io);
  logger->Status("waiting", " 1s");
  logger->Infof("done");
  EXPECT_EQ(err.str(), std::string(kErase) + "\x1b[2mwai\u2026 1s\x1b[0m" + kErase);
  EXPECT_EQ(out.str(), "\x1b[37mdone\x1b[0m\n");
}

}  // namespace
}  // namespace nimbo::log
