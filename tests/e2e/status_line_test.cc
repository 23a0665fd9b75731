// Process-level tests of the status line that a wait on an operation shows on a terminal:
// standard error on a pseudo-terminal, standard output on a pipe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <regex>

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
    platform_.HandleUnary(kDeleteDeployment, [](const auto&, lro::Operation* op) {
      op->set_name("operations/op-1");
      return grpc::Status::OK;
    });
    platform_.HandleUnary(kGetOperation, [polls = polls_](const auto& request, lro::Operation* op) {
      op->set_name(request.name());
      op->set_done(++*polls % 10 == 0);
      return grpc::Status::OK;
    });
  }

  ProcessResult Delete(std::vector<std::string> flags, bool terminal,
                       std::optional<std::string> no_color = std::nullopt) {
    std::vector<std::string> args = {"alpha", "deployment", "delete", "--id", "5"};
    args.insert(args.end(), {"--endpoint", platform_.target()});
    args.insert(args.end(), flags.begin(), flags.end());
    ProcessOptions options;
    options.stderr_terminal = terminal;
    options.env = {{"NO_COLOR", std::move(no_color)}};
    return RunNimbo(args, options);
  }

  FakeGrpcServer platform_;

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

}  // namespace
}  // namespace nimbo::testing
