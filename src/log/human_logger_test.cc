/*
 * Checks the human-friendly logger by capturing what each operation writes to the output and error
 * streams. It covers which stream each operation uses, its colour, and the level at which it is
 * hidden. It also checks how control characters in messages and proto fields are escaped, how
 * values that cannot be rendered reach the marshal-error handler (or end the process without one),
 * and how NO_COLOR and an Io's streams are honoured.
 */
#include "log/human_logger.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "errors/user_facing_error.h"
#include "log/testdata/log_fixtures.h"

namespace nimbo::log {
namespace {

using testdata::FixedResult;

// Code 4 is non-default, so its rendering ends in " (error 4)". The default-code error below gets
// no suffix.
const errors::UserFacingError kConnectionError(
    "Unable to connect to local API service. Please ensure it is running with \"gridctl service "
    "status\".",
    errors::ErrorExitCodeConnection);
const errors::UserFacingError kDemoError("test error returned from test command",
                                         errors::ErrorExitCodeDefault);
const FixedResult kVersion(R"({"version":"20191029.144741.87a7d78768"})",
                           "CLI version: 20191029.144741.87a7d78768");
const testdata::ListDeploymentsResponse kDemoResponse = testdata::DemoResponse();

// A proto result is rendered as JSON indented by two spaces, wrapped once as a whole in the info
// colour, with one newline after the reset.
constexpr char kDemoRendering[] =
    "\x1b[37m{\n"
    "  \"deployments\": [\n"
    "    {\n"
    "      \"id\": \"Guaranteeed dummy id\",\n"
    "      \"projectName\": \"Guaranteeed dummy project name\",\n"
    "      \"name\": \"Guaranteeed dummy deployment name\",\n"
    "      \"status\": \"STOPPED\"\n"
    "    }\n"
    "  ]\n"
    "}\x1b[0m\n";

struct Written {
  std::string out;
  std::string err;
};

// Uses the constructor that takes writers, which always colours and never reads an environment.
Written Capture(Level level, const std::function<void(Logger&)>& operation) {
  std::ostringstream out, err;
  auto logger = NewHumanFriendlyLoggerWithWriters(level, out, err);
  operation(*logger);
  return {out.str(), err.str()};
}

// Infof and guaranteed output go to the output stream and warnings go to the error stream, while
// debug and trace lines on the error stream carry no colour. Detailed errors go to the error
// stream and user-facing errors to the output stream, both in the error colour. Each operation is
// dropped when the logger's level is quieter than its own.
TEST(HumanFriendlyLogger, WritesEachOperationToItsStreamInItsColour) {
  const struct {
    const char* name;
    Level level;
    std::function<void(Logger&)> operation;
    std::string out;
    std::string err;
  } cases[] = {
      {"info", Level::kInfo,
       [](Logger& l) { l.Infof("Is human-friendly mode: {}", l.IsHumanFriendly()); },
       "\x1b[37mIs human-friendly mode: true\x1b[0m\n", ""},
      {"info above warn", Level::kWarn, [](Logger& l) { l.Infof("hidden"); }, "", ""},
      {"warn", Level::kInfo, [](Logger& l) { l.Warnf("Guaranteed output coming right below:"); },
       "", "\x1b[33mGuaranteed output coming right below:\x1b[0m\n"},
      {"warn above error", Level::kError, [](Logger& l) { l.Warnf("hidden"); }, "", ""},
      {"debug at info", Level::kInfo, [](Logger& l) { l.Debugf("This is debug level logging"); },
       "", ""},
      {"debug", Level::kDebug, [](Logger& l) { l.Debugf("This is debug level logging"); }, "",
       "This is debug level logging\n"},
      {"trace at debug", Level::kDebug, [](Logger& l) { l.Tracef("This is trace level logging"); },
       "", ""},
      {"trace", Level::kTrace, [](Logger& l) { l.Tracef("This is trace level logging"); }, "",
       "This is trace level logging\n"},
      {"detailed error", Level::kInfo,
       [](Logger& l) {
         l.DetailedErrorf("Some more details about your error above are {}", "emerging.");
       },
       "", "\x1b[91mSome more details about your error above are emerging.\x1b[0m\n"},
      {"detailed error above fatal", Level::kFatal, [](Logger& l) { l.DetailedErrorf("hidden"); },
       "", ""},
      {"guaranteed output", Level::kInfo, [](Logger& l) { l.GuaranteedOutput(&kVersion); },
       "\x1b[37mCLI version: 20191029.144741.87a7d78768\x1b[0m\n", ""},
      {"guaranteed output above warn", Level::kWarn,
       [](Logger& l) { l.GuaranteedOutput(&kVersion); }, "", ""},
      {"guaranteed proto", Level::kInfo, [](Logger& l) { l.GuaranteedOutputProto(&kDemoResponse); },
       kDemoRendering, ""},
      {"guaranteed proto above error", Level::kError,
       [](Logger& l) { l.GuaranteedOutputProto(&kDemoResponse); }, "", ""},
      {"empty proto", Level::kInfo,
       [](Logger& l) {
         const testdata::ListDeploymentsResponse empty;
         // An empty message renders with an empty line between its braces, not as "{}".
         l.GuaranteedOutputProto(&empty);
       },
       "\x1b[37m{\n\n}\x1b[0m\n", ""},
      {"empty messages inside a result", Level::kInfo,
       [](Logger& l) {
         testdata::ListDeploymentsResponse page;
         page.add_deployments();
         testdata::Deployment* d = page.add_deployments();
         d->set_id("d");
         // Empty list elements and empty nested messages follow the same pattern, with the closing
         // brace at the nesting's indentation.
         d->mutable_parent();
         l.GuaranteedOutputProto(&page);
       },
       "\x1b[37m{\n"
       "  \"deployments\": [\n"
       "    {\n"
       "\n"
       "    },\n"
       "    {\n"
       "      \"id\": \"d\",\n"
       "      \"parent\": {\n"
       "\n"
       "      }\n"
       "    }\n"
       "  ]\n"
       "}\x1b[0m\n",
       ""},
      {"control characters inside a result, as JSON escapes", Level::kInfo,
       [](Logger& l) {
         testdata::Deployment d;
         d.set_name("a\x7f\xc2\x9b[2J\x1b[2J\r\n");
         l.GuaranteedOutputProto(&d);
       },
       "\x1b[37m{\n  \"name\": \"a\\u007f\\u009b[2J\\u001b[2J\\r\\n\"\n}\x1b[0m\n", ""},
      {"user-facing error with code 4", Level::kInfo,
       [](Logger& l) { l.UserFacingError(&kConnectionError); },
       "\x1b[91mUnable to connect to local API service. Please ensure it is running with "
       "\"gridctl service status\". (error 4)\x1b[0m\n",
       ""},
      {"user-facing error with code 1 at error", Level::kError,
       [](Logger& l) { l.UserFacingError(&kDemoError); },
       "\x1b[91mtest error returned from test command\x1b[0m\n", ""},
      {"user-facing error above fatal", Level::kFatal,
       [](Logger& l) { l.UserFacingError(&kDemoError); }, "", ""},
      {"multi-line message, one colour pair", Level::kInfo,
       [](Logger& l) {
         const errors::UserFacingError missing(
             "A required flag is missing. Please make sure you specify:\n  -i, --id    ID.", 1);
         l.UserFacingError(&missing);
       },
       "\x1b[91mA required flag is missing. Please make sure you specify:\n  -i, --id    "
       "ID.\x1b[0m\n",
       ""},
      {"server text with control characters, escaped inside the colour", Level::kInfo,
       [](Logger& l) {
         // ESC and CR in a message are shown as \x1b and \x0d inside the single colour pair, and
         // the code suffix still follows.
         const errors::UserFacingError hostile("NotFound: bad\x1b[2Jthing\r", 4);
         l.UserFacingError(&hostile);
       },
       "\x1b[91mNotFound: bad\\x1b[2Jthing\\x0d (error 4)\x1b[0m\n", ""},
      {"an error page with CRLF line ends", Level::kInfo,
       [](Logger& l) {
         // A CRLF pair becomes a plain newline, but the extra CR in "\r\r\n" is escaped as \x0d.
         // The message's own trailing newline stays, so " (error 4)" lands on the next line.
         const errors::UserFacingError page(
             "cannot fetch token: 500\nResponse: <html>\r\n<body>\r\r\n</html>\r\n", 4);
         l.UserFacingError(&page);
       },
       "\x1b[91mcannot fetch token: 500\nResponse: <html>\n<body>\\x0d\n</html>\n (error "
       "4)\x1b[0m\n",
       ""},
      {"control characters in a warning", Level::kInfo,
       [](Logger& l) { l.Warnf("Retrying: {}", "\x07\xc2\x9b"); }, "",
       "\x1b[33mRetrying: \\x07\\u009b\x1b[0m\n"},
      {"control characters in an uncoloured debug line", Level::kDebug,
       [](Logger& l) { l.Debugf("a\x1b]0;title\x07"); }, "", "a\\x1b]0;title\\x07\n"},
  };
  for (const auto& c : cases) {
    const Written got = Capture(c.level, c.operation);
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
  }
}

// Each case writes nothing to either stream and calls the handler exactly once, with the given
// text.
TEST(HumanFriendlyLogger, SendsAbsentValuesAndRefusedMessagesToTheHandler) {
  google::protobuf::Any unresolvable;
  unresolvable.set_type_url("type.googleapis.com/no.such.Type");
  unresolvable.set_value("x");
  testdata::ListDeploymentsResponse mixed;
  mixed.add_deployments()->mutable_lifetime()->set_seconds(1);
  // Seconds 1 with nanos -5 have opposite signs, which the JSON rendering refuses.
  mixed.mutable_deployments(0)->mutable_lifetime()->set_nanos(-5);
  const struct {
    const char* name;
    std::function<void(Logger&)> operation;
    const char* want;
  } cases[] = {
      {"output", [](Logger& l) { l.GuaranteedOutput(nullptr); }, "nil value passed to logger"},
      {"proto", [](Logger& l) { l.GuaranteedOutputProto(nullptr); }, "nil value passed to logger"},
      {"error", [](Logger& l) { l.UserFacingError(nullptr); }, "nil value passed to logger"},
      {"unresolvable Any", [&](Logger& l) { l.GuaranteedOutputProto(&unresolvable); },
       "Invalid type URL, unknown type: no.such.Type"},
      {"duration whose parts disagree in sign", [&](Logger& l) { l.GuaranteedOutputProto(&mixed); },
       "Duration nanos is negative, but seconds is positive for field: lifetime"},
  };
  for (const auto& c : cases) {
    std::vector<Error> handled;
    // At trace level no output is suppressed by level, so empty streams come only from the
    // refusal.
    const Written got = Capture(Level::kTrace, [&](Logger& l) {
      l.SetMarshallErrorHandler([&](const Error& e) { handled.push_back(e); });
      c.operation(l);
    });
    EXPECT_EQ(got.out, "") << c.name;
    EXPECT_EQ(got.err, "") << c.name;
    ASSERT_EQ(handled.size(), 1u) << c.name;
    EXPECT_EQ(handled[0].text(), c.want) << c.name;
  }
}

TEST(HumanFriendlyLogger, ReplacesTheHandler) {
  int first = 0, second = 0;
  Capture(Level::kInfo, [&](Logger& l) {
    l.SetMarshallErrorHandler([&](const Error&) { ++first; });
    // Setting a handler replaces the earlier one rather than adding to it, so only the second one
    // counts the failure.
    l.SetMarshallErrorHandler([&](const Error&) { ++second; });
    l.GuaranteedOutput(nullptr);
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(HumanFriendlyLoggerDeathTest, StopsOnAnAbsentValueWithoutAHandler) {
  auto logger = NewHumanFriendlyLoggerWithWriters(Level::kInfo, std::cout, std::cerr);
  // Without a handler, a refused value ends the process with "Internal error:" before the reason.
  EXPECT_DEATH(logger->GuaranteedOutput(nullptr), "Internal error: nil value passed to logger");
}

// An empty NO_COLOR counts as unset. A non-empty one drops colour on both streams, but control
// characters in messages are still escaped.
TEST(HumanFriendlyLogger, LeavesOutColourWhenNoColorIsSetAndNotEmpty) {
  const struct {
    const char* name;
    std::optional<std::string> no_color;
    std::string out;
    std::string err;
  } cases[] = {
      {"unset", std::nullopt, "\x1b[37mresult\x1b[0m\n\x1b[91mfailed: \\x1b[2J (error 4)\x1b[0m\n",
       "\x1b[33mwarning\x1b[0m\ndebug\n"},
      {"empty", "", "\x1b[37mresult\x1b[0m\n\x1b[91mfailed: \\x1b[2J (error 4)\x1b[0m\n",
       "\x1b[33mwarning\x1b[0m\ndebug\n"},
      {"set", "1", "result\nfailed: \\x1b[2J (error 4)\n", "warning\ndebug\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    Io io;
    io.out = &out;
    io.err = &err;
    // A fixed clock means the logger's output cannot depend on the time.
    io.now = [] { return std::chrono::system_clock::time_point(); };
    io.getenv = [&](const std::string& name) -> std::optional<std::string> {
      if (name == "NO_COLOR") return c.no_color;
      return std::nullopt;
    };
    auto logger = NewHumanFriendlyLogger(Level::kDebug, io);
    logger->Infof("result");
    logger->Warnf("warning");
    logger->Debugf("debug");
    const errors::UserFacingError failed("failed: \x1b[2J", 4);
    logger->UserFacingError(&failed);
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(err.str(), c.err) << c.name;
  }
}

TEST(HumanFriendlyLogger, WritesToTheStreamsOfIo) {
  std::ostringstream out, err;
  // No environment function is set, so NO_COLOR cannot be read and the lines keep their colour.
  Io io;
  io.out = &out;
  io.err = &err;
  io.now = [] { return std::chrono::system_clock::time_point(); };
  auto logger = NewHumanFriendlyLogger(Level::kInfo, io);
  logger->Infof("to out");
  logger->Warnf("to err");
  EXPECT_EQ(out.str(), "\x1b[37mto out\x1b[0m\n");
  EXPECT_EQ(err.str(), "\x1b[33mto err\x1b[0m\n");
}

}  // namespace
}  // namespace nimbo::log
