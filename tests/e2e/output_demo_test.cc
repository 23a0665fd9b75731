// Process-level tests of `output-demo`: every output form in both modes and at each level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "e2e/expected_text.h"
#include "e2e/process.h"

namespace nimbo::testing {
namespace {

// Lines without colour, as human mode writes the diagnostic, debug and trace lines in the expected
// output.
std::string Plain(const std::string& s) { return s + "\n"; }

// Entry times and the root's diagnostic line (program path, working directory, version) vary
// from run to run; everything else is compared byte for byte.
std::string Normalize(const std::string& text) {
  // Matches the quoted command containing output-demo, the quoted working directory and a version
  // shaped as 8 digits, 6 digits and 10 hex digits joined by dots.
  static const std::regex kDiagnostic(
      R"(Executing command: '[^'\n]* output-demo [^'\n]*' in '[^'\n]*'\. Version: '[0-9]{8}\.[0-9]{6}\.[0-9a-f]{10}')");
  // Timestamps are masked first. The diagnostic is then replaced wherever it occurs, including
  // inside a JSON msg, which is why the JSON cases expect JsonMsg("debug", "<diagnostic>").
  return std::regex_replace(MaskTimestamps(text), kDiagnostic, "<diagnostic>");
}

// Human mode prints the response indented by two spaces with keys in the order id, projectName,
// name, status. Compare kJsonResponse below.
const std::string kResponse =
    "{\n"
    "  \"deployments\": [\n"
    "    {\n"
    "      \"id\": \"Guaranteeed dummy id\",\n"
    "      \"projectName\": \"Guaranteeed dummy project name\",\n"
    "      \"name\": \"Guaranteeed dummy deployment name\",\n"
    "      \"status\": \"STOPPED\"\n"
    "    }\n"
    "  ]\n"
    "}";

// For example, JsonLine("info", "{}") gives {"level":"info","content":{},"timestamp":"T"} plus a
// newline, which matches a line after MaskTimestamps.
std::string JsonLine(const std::string& level, const std::string& content) {
  return "{\"level\":\"" + level + "\",\"content\":" + content + ",\"timestamp\":\"T\"}\n";
}
std::string JsonMsg(const std::string& level, const std::string& msg) {
  // msg is pasted in without escaping, so only texts without quotes or backslashes fit.
  return JsonLine(level, "{\"msg\":\"" + msg + "\"}");
}

// JSON mode writes the response compact, with keys in the order id, name, projectName, status,
// unlike kResponse.
const std::string kJsonResponse =
    "{\"deployments\":[{\"id\":\"Guaranteeed dummy id\",\"name\":\"Guaranteeed dummy deployment "
    "name\",\"projectName\":\"Guaranteeed dummy project name\",\"status\":\"STOPPED\"}]}";
// In JSON mode the error goes to standard output as the content of an error-level line.
const std::string kJsonError =
    "{\"errorCode\":1,\"errorMessage\":\"test error returned from test command\"}";

// label names the instantiation, args follow "output-demo", and out and err are the expected
// streams after Normalize.
struct DemoCase {
  std::string label;
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

class OutputDemoTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(OutputDemoTest, WritesEveryStepOnItsStreamAndExitsWithOne) {
  std::vector<std::string> args = {"output-demo"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ProcessResult r = RunNimbo(args);
  // Every case expects status 1, since the demo always ends with its test error.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Normalize(r.out), GetParam().out);
  EXPECT_EQ(Normalize(r.err), GetParam().err);
}

// Standard output in human mode at info and below: info lines and the response in white, then the
// error in red. The debug and trace cases reuse it, because those levels add lines only to
// standard error.
const std::string kHumanInfoOut = White("Is human-friendly mode: true") +
                                  White("This is info level logging") + White(kResponse) +
                                  Red("test error returned from test command");

// At warn and error, the info lines leave standard output and only the error remains. In JSON mode
// the mode and info messages move to standard error at debug level, so they appear only from debug
// on. Both the --log-level and --log_level spellings are exercised.
INSTANTIATE_TEST_SUITE_P(
    Modes, OutputDemoTest,
    ::testing::Values(
        DemoCase{"HumanInfo",
                 {},
                 kHumanInfoOut,
                 Yellow("This is warning level logging") +
                     Red("Some more details about your error above are emerging.") +
                     Yellow("Guaranteed output coming right below:")},
        // Arguments are accepted and change nothing.
        DemoCase{"HumanInfoWithExtraArguments",
                 {"extra", "words"},
                 kHumanInfoOut,
                 Yellow("This is warning level logging") +
                     Red("Some more details about your error above are emerging.") +
                     Yellow("Guaranteed output coming right below:")},
        DemoCase{"HumanDebug",
                 {"--log-level", "debug"},
                 kHumanInfoOut,
                 Plain("<diagnostic>") + Yellow("This is warning level logging") +
                     Plain("This is debug level logging") +
                     Red("Some more details about your error above are emerging.") +
                     Yellow("Guaranteed output coming right below:")},
        DemoCase{"HumanTrace",
                 {"--log_level", "trace"},
                 kHumanInfoOut,
                 Plain("<diagnostic>") + Yellow("This is warning level logging") +
                     Plain("This is debug level logging") + Plain("This is trace level logging") +
                     Red("Some more details about your error above are emerging.") +
                     Yellow("Guaranteed output coming right below:")},
        DemoCase{"HumanWarn",
                 {"--log-level", "warn"},
                 Red("test error returned from test command"),
                 Yellow("This is warning level logging") +
                     Red("Some more details about your error above are emerging.") +
                     Yellow("Guaranteed output coming right below:")},
        DemoCase{"HumanError",
                 {"--log-level", "error"},
                 Red("test error returned from test command"),
                 Red("Some more details about your error above are emerging.")},
        DemoCase{"JsonInfo",
                 {"--json"},
                 JsonLine("info", kJsonResponse) + JsonLine("error", kJsonError),
                 JsonMsg("warning", "This is warning level logging") +
                     JsonMsg("error", "Some more details about your error above are emerging.") +
                     JsonMsg("warning", "Guaranteed output coming right below:")},
        DemoCase{"JsonDebug",
                 {"--json", "--log-level", "debug"},
                 JsonLine("info", kJsonResponse) + JsonLine("error", kJsonError),
                 JsonMsg("debug", "<diagnostic>") +
                     JsonMsg("debug", "Is human-friendly mode: false") +
                     JsonMsg("debug", "This is info level logging") +
                     JsonMsg("warning", "This is warning level logging") +
                     JsonMsg("debug", "This is debug level logging") +
                     JsonMsg("error", "Some more details about your error above are emerging.") +
                     JsonMsg("warning", "Guaranteed output coming right below:")},
        DemoCase{"JsonTrace",
                 {"--json", "--log_level", "trace"},
                 JsonLine("info", kJsonResponse) + JsonLine("error", kJsonError),
                 JsonMsg("debug", "<diagnostic>") +
                     JsonMsg("debug", "Is human-friendly mode: false") +
                     JsonMsg("debug", "This is info level logging") +
                     JsonMsg("warning", "This is warning level logging") +
                     JsonMsg("debug", "This is debug level logging") +
                     JsonMsg("trace", "This is trace level logging") +
                     JsonMsg("error", "Some more details about your error above are emerging.") +
                     JsonMsg("warning", "Guaranteed output coming right below:")},
        DemoCase{"JsonWarn",
                 {"--json", "--log-level", "warn"},
                 JsonLine("error", kJsonError),
                 JsonMsg("warning", "This is warning level logging") +
                     JsonMsg("error", "Some more details about your error above are emerging.") +
                     JsonMsg("warning", "Guaranteed output coming right below:")},
        DemoCase{"JsonError",
                 {"--json", "--log-level", "error"},
                 JsonLine("error", kJsonError),
                 JsonMsg("error", "Some more details about your error above are emerging.")}),
    [](const auto& p) { return p.param.label; });

// The command is hidden: root help must not name it, yet running it still gives the demo's status
// of 1.
TEST(OutputDemoHiddenTest, MissingFromRootHelpYetRuns) {
  ProcessResult help = RunNimbo({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::Not(::testing::HasSubstr("output-demo")));
  EXPECT_EQ(RunNimbo({"output-demo"}).status, 1);
}

}  // namespace
}  // namespace nimbo::testing
