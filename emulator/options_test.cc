/*
 * Tests ParseOptions on whole argument lists. One table checks the parsed host, port, delay and
 * project file. Another checks the exact error text for each kind of bad argument. A third
 * compares a compact description of the parsed faults, latencies and state file. Every case parses
 * against the working directory "/work/dir", and expected paths are put into the platform's
 * separators before they are compared.
 */
#include "emulator/options.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "base/grpc_code.h"
#include "text/duration.h"

namespace nimbo::emulator {
namespace {

using std::chrono::milliseconds;

// Each case gives the arguments and every value ParseOptions should produce, defaults included for
// flags that are absent.
TEST(OptionsTest, ReadsEachOptionInBothSpellings) {
  struct Case {
    std::vector<std::string> args;
    std::string host;
    int port;
    milliseconds delay;
    std::string project_file;
  };
  // The cases mix the separate and "=" forms. The IPv6 host keeps its brackets, "0" is a valid
  // delay, and "../p/my.json" resolves against /work/dir to /work/p/my.json.
  const Case cases[] = {
      {{}, "127.0.0.1", 9876, milliseconds(1000), "/work/dir/gridara.json"},
      {{"--listen", "127.0.0.1:0"}, "127.0.0.1", 0, milliseconds(1000), "/work/dir/gridara.json"},
      {{"--listen=[::1]:65535", "--operation-delay=300ms"},
       "[::1]",
       65535,
       milliseconds(300),
       "/work/dir/gridara.json"},
      {{"--operation-delay", "0", "--project-file", "../p/my.json"},
       "127.0.0.1",
       9876,
       milliseconds(0),
       "/work/p/my.json"},
      {{"--project-file=/abs/x.json", "--operation-delay", "1m"},
       "127.0.0.1",
       9876,
       milliseconds(60000),
       "/abs/x.json"},
  };
  for (const Case& c : cases) {
    // Every case uses the same cwd, so relative paths resolve to known results.
    const Result<Options> parsed = ParseOptions(c.args, "/work/dir");
    ASSERT_TRUE(parsed.ok()) << testing::PrintToString(c.args);
    const Options& options = *parsed;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.port, c.port);
    EXPECT_EQ(options.operation_delay, c.delay);
    // In the platform's own separators.
    EXPECT_EQ(options.project_file,
              std::filesystem::path(c.project_file).make_preferred().string());
    EXPECT_FALSE(options.help);
  }
}

// Each case expects this exact error text, which also fixes the wording and the order in which the
// valid choices are listed.
TEST(OptionsTest, RejectsBadArgumentsWithTheReason) {
  // The served methods in the order the unknown-method message joins them.
  const std::string all_methods =
      "ListDeployments, GetDeployment, GetRunningDeploymentByName, CreateDeployment, "
      "DeleteDeployment, UpdateDeployment, StopDeployment, SetDeploymentWorkerFlags, "
      "SetDeploymentTags, SetDeploymentWorkerCapacities, SetDeploymentWorkerRateLimits, "
      "Shutdown, HealthCheck, GetProjectInfo, GetOperation";
  // Codes 1 to kLast by their CamelCase names, in the order UnknownCode lists them; OK is not
  // among them.
  const std::string all_codes =
      "Canceled, Unknown, InvalidArgument, DeadlineExceeded, NotFound, AlreadyExists, "
      "PermissionDenied, ResourceExhausted, FailedPrecondition, Aborted, OutOfRange, "
      "Unimplemented, Internal, Unavailable, DataLoss, Unauthenticated";
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // Among these cases, a numeric code such as "14" and a lower-case name are refused. The 20-digit
  // count overflows uint64_t and is refused with the count message rather than kept as message
  // text. A short name and its full path given to --latency count as the same method.
  const Case cases[] = {
      {{"--listen"}, "--listen needs a value"},
      {{"--listen", "9876"}, "--listen wants host:port with a port from 0 to 65535, not \"9876\""},
      {{"--listen=:9876"}, "--listen wants host:port with a port from 0 to 65535, not \":9876\""},
      {{"--listen=localhost:65536"},
       "--listen wants host:port with a port from 0 to 65535, not \"localhost:65536\""},
      {{"--listen=localhost:-1"},
       "--listen wants host:port with a port from 0 to 65535, not \"localhost:-1\""},
      {{"--operation-delay", "1"}, "--operation-delay: time: missing unit in duration \"1\""},
      {{"--operation-delay=-1s"}, "--operation-delay must not be negative, not \"-1s\""},
      {{"--project-file="}, "--project-file must not be empty"},
      {{"--port", "1"}, "unknown argument \"--port\""},
      {{"--fail", "CreateDeployment"},
       "--fail wants METHOD=CODE[:MESSAGE][*COUNT], not \"CreateDeployment\""},
      {{"--fail", "Create=Unavailable"},
       "--fail: unknown method \"Create\"; the methods are " + all_methods},
      {{"--fail", "/google.longrunning.Operations/ListOperations=Internal"},
       "--fail: unknown method \"/google.longrunning.Operations/ListOperations\"; the methods "
       "are " +
           all_methods},
      {{"--fail", "GetOperation=unavailable"},
       "--fail: unknown status code \"unavailable\"; the codes are " + all_codes},
      {{"--fail", "GetOperation=14"},
       "--fail: unknown status code \"14\"; the codes are " + all_codes},
      {{"--fail", "GetOperation=OK"}, "--fail: OK is not a failure"},
      {{"--fail", "GetOperation="}, "--fail: unknown status code \"\"; the codes are " + all_codes},
      {{"--fail", "GetOperation=Internal*0"},
       "--fail: the count after \"*\" must be a whole number from 1, not \"0\""},
      {{"--fail", "GetOperation=Internal*"},
       "--fail: the count after \"*\" must be a whole number from 1, not \"\""},
      {{"--fail", "GetOperation=Internal*-1"},
       "--fail: the count after \"*\" must be a whole number from 1, not \"-1\""},
      {{"--fail", "GetOperation=Internal:m*99999999999999999999"},
       "--fail: the count after \"*\" must be a whole number from 1, not "
       "\"99999999999999999999\""},
      {{"--fail", "GetOperation=Internal", "--fail", "GetOperation=NotFound*1"},
       "--fail: GetOperation already fails every time (an earlier --fail for it has no count), "
       "so \"GetOperation=NotFound*1\" would never apply"},
      {{"--latency", "GetOperation"}, "--latency wants METHOD=DURATION, not \"GetOperation\""},
      {{"--latency", "Nope=1s"},
       "--latency: unknown method \"Nope\"; the methods are " + all_methods},
      {{"--latency", "GetOperation=1"}, "--latency: time: missing unit in duration \"1\""},
      {{"--latency", "GetOperation=-5ms"}, "--latency must not be negative, not \"-5ms\""},
      {{"--latency", "GetOperation=1s", "--latency",
        "/google.longrunning.Operations/"
        "GetOperation=2s"},
       "--latency: GetOperation is given twice"},
      {{"--operation-fail", "Bogus:x"},
       "--operation-fail: unknown status code \"Bogus\"; the codes are " + all_codes},
      {{"--operation-fail=OK"}, "--operation-fail: OK is not a failure"},
      {{"--operation-fail"}, "--operation-fail needs a value"},
      {{"--state-file="}, "--state-file must not be empty"},
      {{"serve"}, "unknown argument \"serve\""},
  };
  for (const Case& c : cases) {
    // Only the error text is compared.
    EXPECT_EQ(ParseOptions(c.args, "/work/dir").error().text(), c.want)
        << testing::PrintToString(c.args);
  }
}

// Failures and latencies in a compact form: "Method=Code:message*count" per failure (count 0
// for every time), "Method=duration" per latency.
std::string Describe(const Options& options) {
  // Failures come first, by method in map order and in turn within a method. Then come latencies,
  // the operation failure and the state file. Each part ends in "; ", so an Options with none of
  // them gives an empty string.
  std::string text;
  for (const auto& [method, turns] : options.failures) {
    for (const InjectedFailure& f : turns) {
      // GrpcCodeName prints the CamelCase name, so "NOT_FOUND" on the command line reads back as
      // "NotFound", and a count of 0 prints as "*0".
      text += fmt::format("fail {}={}:{}*{}; ", method, GrpcCodeName(f.status.code),
                          f.status.message, f.count);
    }
  }
  for (const auto& [method, latency] : options.latencies) {
    text += fmt::format("latency {}={}; ", method, text::FormatDuration(latency));
  }
  if (options.operation_failure) {
    text += fmt::format("operation {}:{}; ", GrpcCodeName(options.operation_failure->code),
                        options.operation_failure->message);
  }
  if (!options.state_file.empty()) text += "state " + options.state_file + "; ";
  return text;
}

// Each expected text spells out the default messages, so a case checks both what was parsed and
// what was filled in.
TEST(OptionsTest, ReadsFaultsAndTheStateFileInEveryForm) {
  // The message ParseStatus makes for --fail when no ":MESSAGE" is given.
  const std::string fail_default = "failure injected by nimbo-emulator --fail";
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  // In the last case the later --state-file wins: "s.json" resolves to /work/dir/s.json and
  // replaces /var/emu.json. The latency "0" reads back as "0s".
  const Case cases[] = {
      {{"--fail", "CreateDeployment=Unavailable"},
       "fail CreateDeployment=Unavailable:" + fail_default + "*0; "},
      {{"--fail=/google.longrunning.Operations/GetOperation=NOT_FOUND:gone*2"},
       "fail GetOperation=NotFound:gone*2; "},
      {{"--fail", "HealthCheck=CANCELLED*1"}, "fail HealthCheck=Canceled:" + fail_default + "*1; "},
      // The message keeps its colons and stars; only a trailing "*digits" is the count.
      {{"--fail", "ListDeployments=Internal:a: b*c*3"}, "fail ListDeployments=Internal:a: b*c*3; "},
      {{"--fail", "ListDeployments=Internal:x*y"}, "fail ListDeployments=Internal:x*y*0; "},
      {{"--fail", "ListDeployments=DataLoss:"}, "fail ListDeployments=DataLoss:*0; "},
      // One method's failures apply in turn, in the order given.
      {{"--fail", "GetOperation=Unavailable*2", "--fail", "GetOperation=Internal:then*1", "--fail",
        "GetOperation=NotFound"},
       "fail GetOperation=Unavailable:" + fail_default + "*2; fail GetOperation=Internal:then*1; " +
           "fail GetOperation=NotFound:" + fail_default + "*0; "},
      {{"--latency", "ListDeployments=1.5s",
        "--latency=/corvane.gridd.daemon.DaemonService/"
        "Shutdown=0"},
       "latency ListDeployments=1.5s; latency Shutdown=0s; "},
      {{"--operation-fail", "FailedPrecondition:quota: none left"},
       "operation FailedPrecondition:quota: none left; "},
      {{"--operation-fail=ABORTED"},
       "operation Aborted:failure injected by nimbo-emulator --operation-fail; "},
      {{"--state-file", "../state.json"}, "state /work/state.json; "},
      {{"--state-file=/var/emu.json", "--state-file", "s.json"}, "state /work/dir/s.json; "},
  };
  for (const Case& c : cases) {
    const Result<Options> parsed = ParseOptions(c.args, "/work/dir");
    ASSERT_TRUE(parsed.ok()) << testing::PrintToString(c.args) << ": " << parsed.error().text();
    std::string want = c.want;
    // Rewrites the path between "state " and the next ";" in the platform's separators, since
    // ParseOptions builds it with std::filesystem. "state " is 6 characters, so the path starts at
    // state + 6 and is end - state - 6 characters long.
    if (const size_t state = want.find("state "); state != std::string::npos) {
      const size_t end = want.find(';', state);
      want.replace(
          state + 6, end - state - 6,
          std::filesystem::path(want.substr(state + 6, end - state - 6)).make_preferred().string());
    }
    EXPECT_EQ(Describe(*parsed), want) << testing::PrintToString(c.args);
  }
}

// --help alone parses and sets help; printing Usage is left to the caller.
TEST(OptionsTest, HelpIsNoted) {
  const Result<Options> parsed = ParseOptions({"--help"}, "/");
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->help);
}

}  // namespace
}  // namespace nimbo::emulator
