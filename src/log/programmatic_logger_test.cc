/*
 * Checks the JSON-mode logger end to end by capturing standard output and standard error in string
 * streams, with a fixed clock. The table shows which threshold lets each operation through, which
 * stream it lands on, how text is escaped, and how results and protobuf messages are re-encoded.
 * Further tests cover results that are no JSON object, and absent values and refused messages
 * reaching the marshal-error handler. They also cover the process stopping when there is no
 * handler, and the clock taken from Io.
 */
#include "log/programmatic_logger.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "errors/user_facing_error.h"
#include "log/testdata/log_fixtures.h"

namespace nimbo::log {
namespace {

using testdata::FixedResult;

// 2019-11-04T09:30:00.750Z: the fraction is cut, not rounded.
std::chrono::system_clock::time_point FixedNow() {
  // Given in milliseconds so that a fraction exists; every expected line ends in kTime, which has
  // whole seconds only.
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1572859800750));
}

// The shared tail of every expected line: the timestamp member that closes the object, then the
// newline each entry ends with.
constexpr char kTime[] = R"(,"timestamp":"2019-11-04T09:30:00Z"})"
                         "\n";

const errors::UserFacingError kConnectionError(
    "Unable to connect to local API service. Please ensure it is running with \"gridctl service "
    "status\".",
    errors::ErrorExitCodeConnection);
// Only the JSON text of this result appears in the expected lines.
const FixedResult kVersion(R"({"version":"20191029.144741.87a7d78768"})", "CLI version: x");
const testdata::ListDeploymentsResponse kDemoResponse = testdata::DemoResponse();

struct Written {
  std::string out;
  std::string err;
};

// Builds a fresh logger per call, so handlers and output from one case cannot carry into the next.
Written Capture(Level level, const std::function<void(Logger&)>& operation) {
  std::ostringstream out, err;
  auto logger = NewProgrammaticJSONLoggerWithWriters(level, out, err, FixedNow);
  operation(*logger);
  return {out.str(), err.str()};
}

std::string Line(const char* level, const std::string& content) {
  // Assembles the expected line in the record's own member order: level, then the content as
  // given, then kTime.
  return std::string(R"({"level":")") + level + R"(","content":)" + content + kTime;
}

TEST(ProgrammaticJsonLogger, WritesEachOperationAsOneJsonLine) {
  const struct {
    const char* name;
    Level level;
    std::function<void(Logger&)> operation;
    std::string out;
    std::string err;
  } cases[] = {
      {"info is hidden at info", Level::kInfo,
       [](Logger& l) { l.Infof("Is human-friendly mode: {}", l.IsHumanFriendly()); }, "", ""},
      {"info is debug on standard error", Level::kDebug,
       [](Logger& l) { l.Infof("Is human-friendly mode: {}", l.IsHumanFriendly()); }, "",
       Line("debug", R"({"msg":"Is human-friendly mode: false"})")},
      {"warn", Level::kInfo, [](Logger& l) { l.Warnf("Guaranteed output coming right below:"); },
       "", Line("warning", R"({"msg":"Guaranteed output coming right below:"})")},
      {"debug", Level::kDebug, [](Logger& l) { l.Debugf("This is debug level logging"); }, "",
       Line("debug", R"({"msg":"This is debug level logging"})")},
      {"trace at debug", Level::kDebug, [](Logger& l) { l.Tracef("x"); }, "", ""},
      {"trace", Level::kTrace, [](Logger& l) { l.Tracef("This is trace level logging"); }, "",
       Line("trace", R"({"msg":"This is trace level logging"})")},
      {"detailed error, escaped", Level::kInfo,
       [](Logger& l) { l.DetailedErrorf("bad <{}>\n\"&\"", "input"); }, "",
       Line("error", R"({"msg":"bad \u003cinput\u003e\n\"\u0026\""})")},
      {"guaranteed output", Level::kInfo, [](Logger& l) { l.GuaranteedOutput(&kVersion); },
       Line("info", R"({"version":"20191029.144741.87a7d78768"})"), ""},
      {"guaranteed output, keys sorted and numbers re-encoded", Level::kInfo,
       [](Logger& l) {
         // The expected content is re-encoded: keys are sorted at every depth, 1.0 becomes 1, 2.50
         // becomes 2.5 and 1e21 becomes 1e+21.
         const FixedResult result(R"({"z":{"b":1.0,"a":[2.50,1e21]},"a":null})", "");
         l.GuaranteedOutput(&result);
       },
       Line("info", R"({"a":null,"z":{"a":[2.5,1e+21],"b":1}})"), ""},
      {"guaranteed output above warn", Level::kWarn,
       [](Logger& l) { l.GuaranteedOutput(&kVersion); }, "", ""},
      {"guaranteed proto", Level::kInfo, [](Logger& l) { l.GuaranteedOutputProto(&kDemoResponse); },
       Line(
           "info",
           R"({"deployments":[{"id":"Guaranteeed dummy id","name":"Guaranteeed dummy deployment name",)"
           R"("projectName":"Guaranteeed dummy project name","status":"STOPPED"}]})"),
       ""},
      {"empty proto", Level::kInfo,
       [](Logger& l) {
         // A message with no fields set maps to an empty object, not to a missing content.
         const testdata::ListDeploymentsResponse empty;
         l.GuaranteedOutputProto(&empty);
       },
       Line("info", "{}"), ""},
      {"empty messages inside a result stay compact", Level::kInfo,
       [](Logger& l) {
         // One empty element and one whose only set field is an empty sub-message; both stay {} in
         // compact output.
         testdata::ListDeploymentsResponse page;
         page.add_deployments();
         page.add_deployments()->mutable_parent();
         l.GuaranteedOutputProto(&page);
       },
       Line("info", R"({"deployments":[{},{"parent":{}}]})"), ""},
      {"user-facing error, code first", Level::kInfo,
       [](Logger& l) { l.UserFacingError(&kConnectionError); },
       Line(
           "error",
           R"({"errorCode":4,"errorMessage":"Unable to connect to local API service. Please ensure it is running with \"gridctl service status\"."})"),
       ""},
      {"user-facing error above fatal", Level::kFatal,
       [](Logger& l) { l.UserFacingError(&kConnectionError); }, "", ""},
  };
  // Both streams are compared whole, so any extra line on either stream fails the case.
  for (const auto& c : cases) {
    const Written got = Capture(c.level, c.operation);
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
  }
}

TEST(ProgrammaticJsonLogger, ReportsAResultThatIsNoJsonObjectOnStandardError) {
  const struct {
    const char* json;
    const char* failure;
  } cases[] = {
      {"[1,2]",
       "Failed to obtain reader, failed to unmarshal JSON, cannot unmarshal array into an "
       "object\n"},
      {R"("text")",
       "Failed to obtain reader, failed to unmarshal JSON, cannot unmarshal string into an "
       "object\n"},
      {"{\"a\":",
       "Failed to obtain reader, failed to unmarshal JSON, parse error at line 1, column 6: "
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal\n"},
  };
  // The formatter's error reaches standard error as plain text with the prefix "Failed to obtain
  // reader, ", not as a JSON line, and standard output stays empty.
  for (const auto& c : cases) {
    const FixedResult result(c.json, "");
    const Written got = Capture(Level::kInfo, [&](Logger& l) { l.GuaranteedOutput(&result); });
    EXPECT_EQ(got.out, "") << c.json;
    EXPECT_EQ(got.err, c.failure) << c.json;
  }
  // Dropped before formatting: nothing to report above the threshold.
  const FixedResult broken("[]", "");
  EXPECT_EQ(Capture(Level::kWarn, [&](Logger& l) { l.GuaranteedOutput(&broken); }).err, "");
}

TEST(ProgrammaticJsonLogger, SendsAbsentValuesAndRefusedMessagesToTheHandler) {
  testdata::Deployment mixed;
  // Positive seconds with negative nanos: the mapping refuses this duration, and the refusal names
  // the field lifetime.
  mixed.mutable_lifetime()->set_seconds(1);
  mixed.mutable_lifetime()->set_nanos(-5);
  const struct {
    const char* name;
    std::function<void(Logger&)> operation;
    const char* want;
  } cases[] = {
      {"output", [](Logger& l) { l.GuaranteedOutput(nullptr); }, "nil value passed to JSON logger"},
      {"proto", [](Logger& l) { l.GuaranteedOutputProto(nullptr); },
       "nil value passed to JSON logger"},
      {"error", [](Logger& l) { l.UserFacingError(nullptr); }, "nil value passed to JSON logger"},
      {"duration whose parts disagree in sign", [&](Logger& l) { l.GuaranteedOutputProto(&mixed); },
       "Duration nanos is negative, but seconds is positive for field: lifetime"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> handled;
    // Trace is the lowest threshold, so no case is dropped before it reaches the handler.
    const Written got = Capture(Level::kTrace, [&](Logger& l) {
      l.SetMarshallErrorHandler([&](const Error& e) { handled.push_back(e.text()); });
      c.operation(l);
    });
    // A handled marshal error writes nothing to either stream.
    EXPECT_EQ(got.out + got.err, "") << c.name;
    EXPECT_EQ(handled, std::vector<std::string>{c.want}) << c.name;
  }
}

TEST(ProgrammaticJsonLoggerDeathTest, StopsOnAnAbsentValueWithoutAHandler) {
  auto logger = NewProgrammaticJSONLoggerWithWriters(Level::kInfo, std::cout, std::cerr, FixedNow);
  // Without a handler, the absent value ends the process with the message prefixed by "Internal
  // error: "; EXPECT_DEATH runs it in a child process.
  EXPECT_DEATH(logger->UserFacingError(nullptr), "Internal error: nil value passed to JSON logger");
}

TEST(ProgrammaticJsonLogger, StampsEntriesWithTheClockOfIo) {
  std::ostringstream out, err;
  Io io;
  io.out = &out;
  io.err = &err;
  io.now = FixedNow;
  // Uses the Io overload, so FixedNow appearing in the timestamps shows that io.now is passed
  // through.
  auto logger = NewProgrammaticJSONLogger(Level::kInfo, io);
  logger->GuaranteedOutput(&kVersion);
  logger->Warnf("w");
  EXPECT_EQ(out.str(), Line("info", R"({"version":"20191029.144741.87a7d78768"})"));
  // At the info threshold the warning goes to standard error, while the result goes to standard
  // output.
  EXPECT_EQ(err.str(), Line("warning", R"({"msg":"w"})"));
}

}  // namespace
}  // namespace nimbo::log
