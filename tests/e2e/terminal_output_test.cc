// Process-level tests of what the human-friendly mode lets reach a terminal: no colour when the
// user sets NO_COLOR, and control characters from a server shown escaped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "e2e/expected_text.h"
#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"

namespace nimbo::testing {
namespace {

ProcessOptions WithNoColor(std::optional<std::string> value) {
  ProcessOptions options;
  options.env = {{"NO_COLOR", std::move(value)}};
  return options;
}

// Every case's output is compared with this default run, so it runs with no NO_COLOR entry given.
TEST(TerminalOutputTest, NoColorThatIsSetAndNotEmptyTurnsColourOff) {
  const ProcessResult reference = RunNimbo({"version"});
  ASSERT_EQ(reference.status, 0);
  // The reference is the default run with its colour sequences (escape, '[', digits, 'm') removed,
  // giving the plain text NO_COLOR should produce.
  const std::string version = std::regex_replace(reference.out, std::regex("\x1b\\[[0-9]+m"), "");
  ASSERT_THAT(version, ::testing::StartsWith("CLI version: "));
  // An unset or empty NO_COLOR keeps colour, so White wraps the text without its last character;
  // any non-empty value, even "false", gives the plain reference.
  const struct {
    std::optional<std::string> no_color;
    std::string out;
  } cases[] = {
      {std::nullopt, White(version.substr(0, version.size() - 1))},
      {"", White(version.substr(0, version.size() - 1))},
      {"1", version},
      {"false", version},
  };
  for (const auto& c : cases) {
    ProcessResult r = RunNimbo({"version"}, WithNoColor(c.no_color));
    EXPECT_EQ(r.status, 0);
    // Unset NO_COLOR is the nullopt case, which the failure message labels "unset".
    EXPECT_EQ(r.out, c.out) << c.no_color.value_or("unset");
    EXPECT_EQ(r.err, "");
  }
}

TEST(TerminalOutputTest, ServerTextWithControlCharactersIsShownEscaped) {
  FakeGrpcServer platform;
  AnswerEveryMethodEmptyByDefault(platform);
  platform.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse*) {
    // The status message carries a raw escape byte that must not reach the terminal as sent.
    return grpc::Status(grpc::StatusCode::NOT_FOUND, "bad\x1b[2Jthing");
  });
  const std::string message = "Encountered connection error: status code NotFound: bad";
  const struct {
    const char* name;
    std::vector<std::string> flags;
    std::optional<std::string> no_color;
    std::string out;
  } cases[] = {
      {"coloured", {}, std::nullopt, Red(message + "\\x1b[2Jthing (error 4)")},
      {"without colour", {}, "1", message + "\\x1b[2Jthing (error 4)\n"},
      {"JSON keeps its own escaping",
       {"--json"},
       std::nullopt,
       "{\"level\":\"error\",\"content\":{\"errorCode\":4,\"errorMessage\":\"" + message +
           "\\u001b[2Jthing\"},\"timestamp\":\"T\"}\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"alpha",      "deployment", "list",           "--project-name",
                                     "my_project", "--endpoint", platform.target()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ProcessResult r = RunNimbo(args, WithNoColor(c.no_color));
    EXPECT_EQ(r.status, 4) << c.name;
    // The JSON case expects the timestamp as "T", so the run's real timestamp is masked before
    // comparing.
    EXPECT_EQ(MaskTimestamps(r.out), c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

TEST(TerminalOutputTest, OperationErrorsFromTheServerAreShownEscaped) {
  FakeGrpcServer platform;
  AnswerEveryMethodEmptyByDefault(platform);
  platform.HandleUnary(kDeleteDeployment, [](const auto& req, lro::Operation* op) {
    op->set_name("operations/" + req.id());
    return grpc::Status::OK;
  });
  platform.HandleUnary(kGetOperation, [](const auto&, lro::Operation* op) {
    op->set_done(true);
    op->mutable_error()->set_code(9);
    op->mutable_error()->set_message(
        "busy\x1b]0;owned\x07\xc2\x9b"
        "2J");
    return grpc::Status::OK;
  });
  ProcessResult r =
      RunNimbo({"alpha", "deployment", "delete", "--id", "5", "--endpoint", platform.target()});
  // A failed operation exits 1, unlike the connection error above, and the same escaped text
  // reaches both streams, standard output with a prefix.
  EXPECT_EQ(r.status, 1);
  const std::string text =
      "Long running operation failed with error 9: busy\\x1b]0;owned\\x07\\u009b2J ([])";
  EXPECT_EQ(r.err, Red(text));
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: " + text));
}

}  // namespace
}  // namespace nimbo::testing
