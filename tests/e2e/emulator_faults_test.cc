// nimbo against an emulator that fails on purpose: what a script sees on each error path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/emulator_process.h"
#include "e2e/expected_text.h"
#include "e2e/process.h"
#include "support/files.h"

namespace nimbo::testing {
namespace {

// Prefix of errors that reach nimbo's catch-all handler; connection errors use another prefix and
// status 4.
const std::string kCatchAll = "Encountered an error during command execution: ";

// One scenario: emulator_args set the fault, nimbo_args give the command, and status, out and err
// are the expected exit code and streams.
struct FaultCase {
  std::string name;
  std::vector<std::string> emulator_args;
  std::vector<std::string> nimbo_args;  // --endpoint follows
  int status;
  std::string out;  // standard output, or a part of it when `out_part`
  std::string err;
  // When true, out only has to appear somewhere in stdout, for cases where the rest of stdout is
  // not pinned down.
  bool out_part = false;
};

class EmulatorFaultsTest : public ::testing::TestWithParam<FaultCase> {};

// Arguments that create a deployment named name in project faults from the example launch config;
// callers append the endpoint and any other flags.
std::vector<std::string> Create(const std::string& name) {
  return {"alpha", "deployment", "create",
          "-p",    "faults",     "-n",
          name,    "-c",         SourceDir() + "/examples/launch_config.json"};
}

TEST_P(EmulatorFaultsTest, NimboReportsTheFailureAsSpecified) {
  const FaultCase& c = GetParam();
  // Each case starts its own emulator, so a fault set for one case cannot affect another.
  EmulatorProcess emulator(c.emulator_args);
  std::vector<std::string> args = c.nimbo_args;
  args.insert(args.end(), {"--endpoint", emulator.endpoint()});
  const ProcessResult r = RunNimbo(args);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  if (c.out_part) {
    EXPECT_THAT(r.out, ::testing::HasSubstr(c.out));
  } else {
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_EQ(r.err, c.err);
}

// In the fault specs, a trailing *N limits the failure to N calls: with *2, two polls fail, each
// prints a yellow warning on stderr, and the wait still ends with status 0 and RUNNING. Without a
// count, the poll failure ends the wait with status 1. A failed operation reports code 9 on both
// streams.
INSTANTIATE_TEST_SUITE_P(
    Faults, EmulatorFaultsTest,
    ::testing::Values(
        FaultCase{"TheCallFails",
                  {"--fail", "CreateDeployment=Unavailable:service busy"},
                  Create("first"),
                  4,
                  Red("Encountered connection error: status code Unavailable: service busy "
                      "(error 4)"),
                  ""},
        FaultCase{"TransientPollFailuresWarnAndTheWaitGoesOn",
                  {"--fail", "GetOperation=Unavailable:flaky*2"},
                  Create("second"),
                  0,
                  "\"status\": \"RUNNING\"",
                  Yellow("Failed to get long running operation status: rpc error: code = "
                         "Unavailable desc = flaky") +
                      Yellow("Failed to get long running operation status: rpc error: code = "
                             "Unavailable desc = flaky"),
                  true},
        FaultCase{"AFinalPollFailureEndsTheWait",
                  {"--fail", "GetOperation=NotFound:operation expired"},
                  Create("third"),
                  1,
                  Red(kCatchAll + "Long running operation failed with error NotFound: operation "
                                  "expired"),
                  ""},
        FaultCase{
            "AFailedOperationPrintsItsDetailedError",
            {"--operation-fail", "FailedPrecondition:quota exceeded"},
            Create("fourth"),
            1,
            Red(kCatchAll + "Long running operation failed with error 9: quota exceeded ([])"),
            Red("Long running operation failed with error 9: quota exceeded ([])")},
        FaultCase{"LatencyBeyondTheRequestTimeoutIsADeadline",
                  {"--latency", "ListDeployments=10s"},
                  {"alpha", "deployment", "list", "-p", "faults", "--request-timeout", "300ms"},
                  4,
                  "Encountered connection error: status code DeadlineExceeded: ",
                  "",
                  true}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// A script's retry path: the first create fails as a busy service would, the retry succeeds.
TEST(EmulatorFaultsRetryTest, ACountedFailureClearsForTheRetry) {
  // With *1 only the first CreateDeployment call fails, so the same emulator process serves the
  // failing run and the successful retry.
  EmulatorProcess emulator({"--fail", "CreateDeployment=Unavailable:service busy*1"});
  std::vector<std::string> args = Create("retried");
  // --json makes the retry's stdout a single JSON line, which is parsed below.
  args.insert(args.end(), {"--json", "--endpoint", emulator.endpoint()});
  const ProcessResult first = RunNimbo(args);
  // Status 4 matches the connection-error exit code that TheCallFails expects.
  EXPECT_EQ(first.status, 4) << first.out << first.err;
  const ProcessResult retry = RunNimbo(args);
  ASSERT_EQ(retry.status, 0) << retry.out << retry.err;
  // parse throws if stdout holds more than one JSON value, so this also checks that the retry
  // printed exactly one line.
  const nlohmann::json line = nlohmann::json::parse(retry.out);
  EXPECT_EQ(line.at("content").at("name"), "retried");
  EXPECT_EQ(line.at("content").at("status"), "RUNNING");
}

}  // namespace
}  // namespace nimbo::testing
