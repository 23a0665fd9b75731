// A result that cannot be written is a failure: standard output on a full device, or closed
// when the tool starts. The shell sets the streams up, as a user's redirection would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;

// Runs nimbo with the shell redirections `redirect` applied, e.g. ">/dev/full" or ">&-".
ProcessResult RunRedirected(const std::string& redirect, const std::vector<std::string>& args) {
  std::vector<std::string> sh_args = {"-c", "exec \"$0\" \"$@\" " + redirect, NimboBinary()};
  sh_args.insert(sh_args.end(), args.begin(), args.end());
  ProcessOptions options;
  options.env["NO_COLOR"] = std::nullopt;
  return RunProcess("/bin/sh", sh_args, options);
}

class UnwritableOutputTest : public ::testing::Test {
 protected:
  UnwritableOutputTest() {
    AnswerEveryMethodEmptyByDefault(platform_);
    // A long walk: every page names the next.
    platform_.HandleUnary(kListDeployments, [](const dpb::ListDeploymentsRequest& req,
                                               dpb::ListDeploymentsResponse* resp) {
      resp->add_deployments()->set_id("d" + req.page_token());
      if (req.page_token().size() < 300) resp->set_next_page_token(req.page_token() + "x");
      return grpc::Status::OK;
    });
    dpb::Deployment created;
    created.set_id("42");
    platform_.HandleUnary(kGetOperation, [created](const auto&, lro::Operation* op) {
      *op = DoneWithDeployment(created, "operations/1");
      return grpc::Status::OK;
    });
    config_.Write("config.json", "{}");
  }

  std::vector<std::vector<std::string>> Commands() const {
    const std::vector<std::string> endpoint = {"--endpoint", platform_.target()};
    auto with_endpoint = [&](std::vector<std::string> args) {
      args.insert(args.end(), endpoint.begin(), endpoint.end());
      return args;
    };
    return {{"version"},
            {"--help"},
            {"completion", "bash"},
            with_endpoint({"alpha", "deployment", "create", "--json", "-p", "my_project", "-n",
                           "my_dep", "-c", config_.path() + "/config.json"}),
            with_endpoint({"alpha", "deployment", "list", "-p", "my_project", "--all"})};
  }

  FakeGrpcServer platform_;
  TempDir config_;
};

// One line on standard error, with the system's reason where the failed write left one (the
// C library's buffer may have taken the text and failed only later, when the reason is gone).
const char kOneFailureLine[] = "Failed to write to log, [^\n]+\n";

TEST_F(UnwritableOutputTest, FullDeviceFailsOnceWithStatusOne) {
  for (const auto& args : Commands()) {
    ProcessResult r = RunRedirected(">/dev/full", args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args);
    EXPECT_THAT(r.err, ::testing::MatchesRegex(kOneFailureLine)) << ::testing::PrintToString(args);
  }
  // Results written through the Logger report the system's reason.
  EXPECT_EQ(RunRedirected(">/dev/full", {"version"}).err,
            "Failed to write to log, No space left on device\n");
  // The walk stopped at its first page.
  EXPECT_EQ(platform_.Requests(kListDeployments).size(), 1u);
}

TEST_F(UnwritableOutputTest, ClosedStandardOutputFailsOnceWithStatusOne) {
  for (const auto& args : Commands()) {
    ProcessResult r = RunRedirected(">&-", args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err, "Failed to write to log, Bad file descriptor\n")
        << ::testing::PrintToString(args);
  }
  EXPECT_EQ(platform_.Requests(kListDeployments).size(), 1u);
}

TEST_F(UnwritableOutputTest, AFailedRunKeepsItsExitCode) {
  ProcessResult r = RunRedirected(">/dev/full", {"alpha", "deployment", "list", "-p", "my_project",
                                                 "--endpoint", "127.0.0.1:1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, "Failed to write to log, No space left on device\n");
}

// Closed standard input and error are held on the null device: the result still reaches
// standard output, and nothing of the libraries lands in a stream's number.
TEST_F(UnwritableOutputTest, ClosedInputAndErrorLeaveTheResultWhole) {
  ProcessResult r = RunRedirected("<&- 2>&-", {"alpha", "deployment", "list", "-p", "my_project",
                                               "--json", "--endpoint", platform_.target()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, HasSubstr("\"content\":{\"deployments\":[{\"id\":\"d\"}]"));
  EXPECT_EQ(platform_.Requests(kListDeployments).size(), 1u);
}

}  // namespace
}  // namespace nimbo::testing
