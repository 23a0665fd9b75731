// Process-level tests of `alpha service` against a scriptable fake local API service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "e2e/expected_text.h"
#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"
#include "support/golden.h"
#include "support/pattern.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

// Each test gets a fresh fake whose methods without a handler answer OK with an empty message. A
// test therefore scripts only the method it checks.
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() { AnswerEveryMethodEmptyByDefault(platform_); }

  // --endpoint is appended last, so every command talks to this fixture's fake.
  ProcessResult Run(std::vector<std::string> args) {
    args.push_back("--endpoint");
    args.push_back(platform_.target());
    return RunNimbo(args);
  }
  FakeGrpcServer platform_;
};

TEST_F(ServiceTest, HealthCheckPrintsStatusByNameInBothModes) {
  platform_.HandleUnary(kHealthCheck, [](const auto&, daemonpb::HealthCheckResponse* resp) {
    resp->set_status(daemonpb::UNHEALTHY);
    return grpc::Status::OK;
  });
  ProcessResult human = Run({"alpha", "service", "health-check"});
  EXPECT_EQ(human.status, 0);
  // Human mode prints the response as indented JSON, with the enum status given by its name rather
  // than its number.
  EXPECT_EQ(human.out, White("{\n  \"status\": \"UNHEALTHY\"\n}"));

  ProcessResult json = Run({"alpha", "service", "health-check", "--json"});
  EXPECT_EQ(json.status, 0);
  // JSON mode prints one line holding the level, the content and a timestamp; the timestamp is
  // matched loosely because its value varies.
  EXPECT_THAT(json.out,
              MatchesPattern("\\{\"level\":\"info\",\"content\":\\{\"status\":\"UNHEALTHY\"\\},"
                             "\"timestamp\":\"[^\"]+\"\\}\n"));
}

// A time-out at or below zero is a deadline that has passed, however large it is: the call fails
// at once instead of running without a deadline.
TEST_F(ServiceTest, NegativeRequestTimeoutHasPassedAlready) {
  // The handler blocks until it is released or 30 s pass. A call can therefore only end through
  // the client's own deadline.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  platform_.Handle(kHealthCheck.path, [released](const ReceivedCall&, std::string*) {
    released.wait_for(std::chrono::seconds(30));
    return grpc::Status::OK;
  });
  // The cases run from zero down to very large negative durations. Each one must fail at once with
  // status 4 and DeadlineExceeded.
  for (const std::string timeout : {"0s", "-1ns", "-500000h", "-2562047h"}) {
    ProcessResult r = Run({"alpha", "service", "health-check", "--request-timeout=" + timeout});
    EXPECT_EQ(r.status, 4) << timeout;
    EXPECT_THAT(
        r.out, ::testing::HasSubstr("Encountered connection error: status code DeadlineExceeded: "))
        << timeout;
  }
  // Releases the blocked handler so the fake server can stop without waiting out the 30 s.
  release.set_value();
}

// The local service takes no credentials, so the refresh-token file is never opened: neither a
// FIFO without a writer nor a link to /dev/zero there holds the command up.
TEST_F(ServiceTest, LocalModeNeverReadsTheRefreshTokenFile) {
  TempDir home;
  const std::string dir = home.path() + "/.corvane/oauth2";
  std::filesystem::create_directories(dir);
  // Opening a FIFO that has no writer blocks, so any attempt to read the token here would hang
  // until the time-out.
  if (!MakeFifo(dir + "/oauth2_refresh_token")) GTEST_SKIP() << "the system has no FIFOs";
  std::filesystem::create_directories(home.path() + "/zero/.corvane/oauth2");
  // A link to /dev/zero gives a read that never ends. This is the second profile, which the loop
  // below also tries.
  std::filesystem::create_symlink("/dev/zero",
                                  home.path() + "/zero/.corvane/oauth2/oauth2_refresh_token");
  for (const std::string& profile : {home.path(), home.path() + "/zero"}) {
    SCOPED_TRACE(profile);
    ProcessOptions options;
    // HOME and LOCALAPPDATA both point at the profile, so the token file is looked for inside it
    // whichever variable is consulted.
    options.env = {{"HOME", profile}, {"LOCALAPPDATA", profile}};
    // Kept shorter than the default so that a hang shows up quickly as timed_out.
    options.timeout = std::chrono::seconds(10);
    ProcessResult r =
        RunNimbo({"alpha", "service", "health-check", "--endpoint", platform_.target()}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, White("{\n\n}"));
  }
}

// With every method answering empty, health-check in human mode and project-info in JSON mode each
// print an empty object.
TEST_F(ServiceTest, DefaultValuesPrintAnEmptyObject) {
  EXPECT_EQ(Run({"alpha", "service", "health-check"}).out, White("{\n\n}"));
  ProcessResult json = Run({"alpha", "service", "project-info", "--json"});
  EXPECT_THAT(
      json.out,
      MatchesPattern("\\{\"level\":\"info\",\"content\":\\{\\},\"timestamp\":\"[^\"]+\"\\}\n"));
}

TEST_F(ServiceTest, ProjectInfoPrintsThePath) {
  platform_.HandleUnary(kGetProjectInfo, [](const auto&, daemonpb::ProjectInfoResponse* resp) {
    resp->set_project_file_path("/home/dev/project/gridara.json");
    return grpc::Status::OK;
  });
  EXPECT_EQ(Run({"alpha", "service", "project-info"}).out,
            White("{\n  \"projectFilePath\": \"/home/dev/project/gridara.json\"\n}"));
}

// --cloud is rejected with status 1 before any connection is made, which is why the fake records
// no calls.
TEST_F(ServiceTest, CloudGuardFiresBeforeAnyConnection) {
  ProcessResult r = Run({"alpha", "service", "health-check", "--cloud"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: cannot run local 'service' "
                       "commands against the cloud environment"));
  EXPECT_EQ(platform_.calls().size(), 0u);
}

// Even at debug level the service commands leave standard error empty, unlike version at the same
// level.
TEST_F(ServiceTest, NoDiagnosticLineBelowTheServiceGroup) {
  ProcessResult r = Run({"alpha", "service", "health-check", "--log-level", "debug"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The group's help page appears the same with or without --cloud, with status 0, which shows the
// cloud guard does not run for help.
TEST_F(ServiceTest, GroupHelpUsesStandardLayoutAndRunsNoGuard) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"alpha", "service"},
        std::vector<std::string>{"alpha", "service", "--cloud"}}) {
    ProcessResult r = RunNimbo(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(CompareGolden("help/alpha_service.txt", r.out), "");
  }
  ProcessResult r = RunNimbo({"alpha", "service", "health-check", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(CompareGolden("help/alpha_service_health_check.txt", r.out), "");
}

}  // namespace
}  // namespace nimbo::testing
