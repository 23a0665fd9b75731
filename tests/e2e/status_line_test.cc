// Process-level tests of the status line that a wait on an operation shows on a terminal:
// standard error on a pseudo-terminal, standard output on a pipe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"

namespace nimbo::testing {
namespace {

// The platform's delete operation ends at the tenth poll: with the 200 ms pause between polls,
// after two seconds, so that the status shows at least once.
class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() {
    AnswerEveryMethodEmptyByDefault(platform_);
    platform_.HandleUnary(kDeleteDeployment, [this](const auto&, lro::Operation* op) {
      op->set_name(operation_name_);
      return grpc::Status::OK;
    });
    platform_.HandleUnary(kGetOperation, [polls = polls_](const auto& request, lro::Operation* op) {
      op->set_name(request.name());
      op->set_done(++*polls % 10 == 0);
      return grpc::Status::OK;
    });
  }

  ProcessResult Delete(std::vector<std::string> flags, bool terminal,
                       std::optional<std::string> no_color = std::nullopt,
                       int terminal_columns = 0) {
    std::vector<std::string> args = {"alpha", "deployment", "delete", "--id", "5"};
    args.insert(args.end(), {"--endpoint", platform_.target()});
    args.insert(args.end(), flags.begin(), flags.end());
    ProcessOptions options;
    options.stderr_terminal = terminal;
    options.terminal_columns = terminal_columns;
    options.env = {{"NO_COLOR", std::move(no_color)}};
    return RunNimbo(args, options);
  }

  FakeGrpcServer platform_;
  std::string operation_name_ = "operations/op-1";

 private:
  std::shared_ptr<std::atomic<int>> polls_ = std::make_shared<std::atomic<int>>(0);
};

TEST_F(StatusLineTest, AWaitShowsACountOnTheTerminalAndErasesItBeforeTheResult) {
  const ProcessResult piped = Delete({}, false);
  ASSERT_EQ(piped.status, 0) << piped.out << piped.err;
  EXPECT_EQ(piped.err, "");  // nothing when standard error is not a terminal
  const struct {
    const char* name;
    std::vector<std::string> flags;
    std::optional<std::string> no_color;
    std::string status_pattern;  // one drawing of the status; empty: never shown
  } cases[] = {
      {"dimmed",
       {},
       std::nullopt,
       "\r\x1b\\[K\x1b\\[2mWaiting for operation operations/op-1\u2026 [0-9]+s\x1b\\[0m"},
      {"without colour", {}, "1", "\r\x1b\\[KWaiting for operation operations/op-1\u2026 [0-9]+s"},
      {"JSON", {"--json"}, std::nullopt, ""},
      {"at warn", {"--log_level", "warn"}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = Delete(c.flags, true, c.no_color);
    EXPECT_EQ(r.status, 0);
    if (c.status_pattern.empty()) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(r.out, c.no_color ? Delete(c.flags, false, c.no_color).out : piped.out);
    EXPECT_THAT(r.err, ::testing::StartsWith("\r\x1b[K"));
    EXPECT_THAT(r.err, ::testing::HasSubstr("operations/op-1\u2026 1s"));
    // Every byte on the terminal is a drawing of the status, and the last one erases it.
    EXPECT_EQ(std::regex_replace(r.err, std::regex(c.status_pattern), ""), "\r\x1b[K") << r.err;
  }
}

// What a terminal of `columns` columns shows of the bytes written to it: the rows it holds and
// its cursor, with the moves the status line makes (carriage return, line feed, erase to the
// end of the row, colours) and automatic wrapping at the right edge, held back until the next
// character as xterm does. The text under test is ASCII and "…", one column each.
class Screen {
 public:
  explicit Screen(std::size_t columns) : columns_(columns), rows_(1) {}

  // Takes the bytes one character or sequence at a time, calling `check` after each.
  void Feed(std::string_view bytes, const std::function<void()>& check) {
    while (!bytes.empty()) {
      if (bytes[0] == '\x1b') {
        const std::size_t end = bytes.find_first_of("Km");
        ASSERT_TRUE(bytes.size() > 1 && bytes[1] == '[' && end != std::string_view::npos)
            << "an escape sequence the status line does not use";
        if (bytes[end] == 'K' && rows_[row_].size() > column_) rows_[row_].resize(column_);
        bytes.remove_prefix(end + 1);
      } else if (bytes[0] == '\r') {
        if (!Text(row_).empty()) returned_from_.push_back(Text(row_));
        column_ = 0;
        wrap_pending_ = false;
        bytes.remove_prefix(1);
      } else if (bytes[0] == '\n') {
        NextRow();
        bytes.remove_prefix(1);
      } else {
        std::size_t length = 1;
        while (length < bytes.size() &&
               (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
          ++length;
        }
        Put(std::string(bytes.substr(0, length)));
        bytes.remove_prefix(length);
      }
      check();
    }
  }

  std::size_t row_count() const { return rows_.size(); }
  std::size_t cursor_row() const { return row_; }
  // The text of a row; a cell that nothing was written to shows as a blank.
  std::string Text(std::size_t row) const {
    std::string text;
    for (const std::string& cell : rows_[row]) text += cell.empty() ? " " : cell;
    return text;
  }
  // The row's text at each carriage return: every drawing of the status as it was shown.
  const std::vector<std::string>& returned_from() const { return returned_from_; }

 private:
  void NextRow() {
    if (++row_ == rows_.size()) rows_.emplace_back();
    wrap_pending_ = false;
  }
  void Put(std::string character) {
    if (wrap_pending_) {
      NextRow();
      column_ = 0;
    }
    std::vector<std::string>& row = rows_[row_];
    if (row.size() <= column_) row.resize(column_ + 1);
    row[column_] = std::move(character);
    if (column_ + 1 == columns_) {
      wrap_pending_ = true;
    } else {
      ++column_;
    }
  }

  std::size_t columns_;
  std::vector<std::vector<std::string>> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;
  std::vector<std::string> returned_from_;
};

// On a terminal narrower than the status, every drawing stays on the cursor's row, so that the
// next one erases all of it: the screen never holds a row left over from an earlier drawing,
// the count always shows whole, and nothing is left once the wait ends. The name is cut in
// the columns it takes once escaped.
TEST_F(StatusLineTest, EveryDrawingFitsANarrowTerminalAndKeepsItsCount) {
  const struct {
    const char* name;
    std::string operation;
  } names[] = {
      {"long", "operations/" + std::string(90, 'n')},
      {"control characters", "operations/" + std::string(10, '\x01') + std::string(20, 'n')},
  };
  for (const int columns : {30, 50}) {
    for (const auto& n : names) {
      SCOPED_TRACE(std::to_string(columns) + " columns, " + n.name);
      operation_name_ = n.operation;
      const ProcessResult r = Delete({}, true, "1", columns);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      Screen screen(static_cast<std::size_t>(columns));
      screen.Feed(r.err, [&screen] {
        for (std::size_t row = 0; row < screen.row_count(); ++row) {
          if (row == screen.cursor_row()) continue;
          ASSERT_EQ(screen.Text(row), "") << "row " << row << " is left over";
        }
      });
      EXPECT_EQ(screen.Text(screen.cursor_row()), "");  // erased at the end
      ASSERT_FALSE(screen.returned_from().empty()) << r.err;
      for (const std::string& drawing : screen.returned_from()) {
        // Cut, and ending in the count.
        EXPECT_THAT(drawing,
                    ::testing::MatchesRegex("Waiting for operation .*\u2026\u2026 [0-9]+s"));
      }
    }
  }
}

}  // namespace
}  // namespace nimbo::testing
