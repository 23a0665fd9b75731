// Process-level tests of Ctrl-C and SIGTERM while `create` or `delete` waits for its operation:
// the wait ends at once with one warning and the system's status for an interrupted program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <future>

#include "base/platform.h"
#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"
#include "support/interrupts.h"
#include "support/pattern.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

struct Case {
  std::string name;
  std::vector<std::string> args;  // the launch configuration's path is appended to create's
  int signal;
  bool poll_hangs;  // the signal arrives while a poll is in flight rather than between polls
  int status;
  std::string err_pattern;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InterruptTest : public ::testing::TestWithParam<Case> {
 protected:
  InterruptTest() {
    AnswerEveryMethodEmptyByDefault(platform_);
    auto operation = [](const std::string& name, lro::Operation* op) {
      op->set_name(name);
      return grpc::Status::OK;
    };
    platform_.HandleUnary(kCreateDeployment, [operation](const auto&, lro::Operation* op) {
      return operation("operations/c", op);
    });
    platform_.HandleUnary(kDeleteDeployment, [operation](const auto& req, lro::Operation* op) {
      return operation("operations/" + req.id(), op);
    });
    platform_.HandleUnary(kGetOperation,
                          [this](const lro::GetOperationRequest& req, lro::Operation* op) {
                            if (GetParam().poll_hangs) released_.wait_for(std::chrono::seconds(30));
                            op->set_name(req.name());
                            return grpc::Status::OK;  // never done
                          });
  }
  // The hanging poll must return before the server can shut down.
  ~InterruptTest() override { release_.set_value(); }

  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  FakeGrpcServer platform_;
  TempDir dir_;
};

TEST_P(InterruptTest, StopsWaitingWithOneWarningAndTheSignalsStatus) {
  const Case& c = GetParam();
  const std::vector<int> deliverable = DeliverableInterrupts();
  if (std::find(deliverable.begin(), deliverable.end(), c.signal) == deliverable.end()) {
    GTEST_SKIP() << "this system cannot send " << InterruptName(c.signal)
                 << "; on Windows its equivalent, the closing of the console, is left to the "
                    "tests of the console events";
  }
  std::vector<std::string> args = c.args;
  if (args[2] == "create") args.push_back(dir_.Write("launch.json", "{}"));
  args.push_back("--endpoint");
  args.push_back(platform_.target());

  ProcessOptions options;
  options.signal = c.signal;
  // Between polls: after the second one answered. In flight: once the first one arrived.
  const size_t polls = c.poll_hangs ? 1 : 2;
  options.signal_when = [&] { return platform_.Requests(kGetOperation).size() >= polls; };
  const auto start = std::chrono::steady_clock::now();
  ProcessResult r = RunNimbo(args, options);

  EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
  // Windows gives a program that a console event ends STATUS_CONTROL_C_EXIT.
  EXPECT_EQ(r.status, kWindows ? static_cast<int>(0xC000013A) : c.status) << r.out << r.err;
  EXPECT_THAT(r.err, MatchesPattern(c.err_pattern));
  EXPECT_EQ(r.out, "");
  // Neither a poll's own time-out (10 s) nor the hanging server held the process back.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(
    Waits, InterruptTest,
    ::testing::Values(
        Case{"DeleteCtrlCBetweenPolls",
             {"alpha", "deployment", "delete", "-i", "1"},
             SIGINT,
             false,
             130,
             "\x1b\\[33mStopped waiting for operation operations/1; it goes on in the "
             "service\\.\x1b\\[0m\n"},
        Case{"DeleteSigtermDuringPoll",
             {"alpha", "deployment", "delete", "-i", "1"},
             SIGTERM,
             true,
             143,
             "\x1b\\[33mStopped waiting for operation operations/1; it goes on in the "
             "service\\.\x1b\\[0m\n"},
        Case{"CreateJsonCtrlCDuringPoll",
             {"alpha", "deployment", "create", "--json", "-p", "my_project", "-n", "my_dep", "-c"},
             SIGINT,
             true,
             130,
             "\\{\"level\":\"warning\",\"content\":\\{\"msg\":\"Stopped waiting for operation "
             "operations/c; it goes on in the service\\.\"\\},\"timestamp\":\"[^\"]+\"\\}\n"}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace nimbo::testing
