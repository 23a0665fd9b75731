#include "results/operation_poller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <variant>

#include "base/interrupt.h"
#include "base/platform.h"
#include "client/connection.h"
#include "log/human_logger.h"
#include "support/exit_called.h"
#include "support/fake_grpc_server.h"
#include "support/interrupts.h"
#include "support/platform.h"
#include "support/scripted_operations.h"

namespace nimbo::results {
namespace {

using namespace std::chrono_literals;
using google::longrunning::Operation;

const std::string kEsc = "\x1b";
std::string Yellow(const std::string& s) { return kEsc + "[33m" + s + kEsc + "[0m\n"; }

using testing::ExitCalled;
using testing::Pending;
using testing::ScriptedOperations;

// The operations client of the tool over a connection to a local server.
class ConnectedOperations : public OperationsClient {
 public:
  explicit ConnectedOperations(const std::string& target) {
    client::ClientOptions options;
    options.target = target;
    conn_ = *client::Dial(options);
  }
  Error GetOperation(grpc::ClientContext* ctx,
                     const google::longrunning::GetOperationRequest& request,
                     Operation* response) override {
    return conn_->Call("/google.longrunning.Operations/GetOperation", ctx, request, response);
  }

 private:
  std::shared_ptr<client::Connection> conn_;
};

Operation Done(const std::string& name) {
  Operation op = Pending(name);
  op.set_done(true);
  return op;
}

class OperationPollerTest : public ::testing::Test {
 protected:
  OperationPollerTest() {
    io_.sleep = [this](std::chrono::nanoseconds d) {
      sleeps_.push_back(d);
      if (on_sleep_) on_sleep_();
    };
    io_.exit = testing::ThrowExitCalled;
  }

  // Follows the operation; the process's exit status when the poller ended the run.
  std::variant<Result<Operation>, int> Follow(OperationsClient& client,
                                              const std::string& name = "operations/7") {
    OperationPoller poller(
        *logger_, [] { return std::make_unique<grpc::ClientContext>(); }, io_, 3ms);
    try {
      return poller.Poll(Pending(name), client);
    } catch (const ExitCalled& e) {
      return e.status;
    }
  }

  // Follows the operation against a local server that answers every poll with the bytes
  // `answer`; the error that ends the wait, and in *polls how many polls the server saw.
  Error WaitEndedBy(const std::string& answer, std::size_t* polls) {
    testing::FakeGrpcServer server;
    server.Handle("/google.longrunning.Operations/GetOperation",
                  [answer](const testing::ReceivedCall&, std::string* response) {
                    *response = answer;
                    return grpc::Status::OK;
                  });
    ConnectedOperations ops(server.target());
    const auto result = Follow(ops);
    *polls = server.calls().size();
    if (!std::holds_alternative<Result<Operation>>(result)) {
      ADD_FAILURE() << "the run ended with status " << std::get<int>(result);
      return Error();
    }
    const Result<Operation>& done = std::get<Result<Operation>>(result);
    if (done.ok()) ADD_FAILURE() << "the wait ended without an error";
    return done.error();
  }

  std::ostringstream out_, err_;
  std::unique_ptr<log::Logger> logger_ =
      log::NewHumanFriendlyLoggerWithWriters(log::Level::kInfo, out_, err_);
  Io io_;
  std::vector<std::chrono::nanoseconds> sleeps_;
  std::function<void()> on_sleep_;
};

TEST_F(OperationPollerTest, PollsAtOnceUntilDoneAndRetriesFailuresWithTheStartingName) {
  ScriptedOperations ops;
  ops.answers = {Pending("operations/renamed"),
                 client::ErrorFromStatus(grpc::Status(grpc::StatusCode::UNAVAILABLE, "down")),
                 Done("operations/7")};
  auto result = Follow(ops);
  ASSERT_TRUE(std::holds_alternative<Result<Operation>>(result));
  const Result<Operation>& done = std::get<Result<Operation>>(result);
  ASSERT_TRUE(done.ok()) << done.error().text();
  EXPECT_TRUE(done->done());
  EXPECT_EQ(ops.names,
            (std::vector<std::string>{"operations/7", "operations/renamed", "operations/7"}));
  EXPECT_EQ(sleeps_, (std::vector<std::chrono::nanoseconds>{3ms, 3ms}));
  EXPECT_EQ(err_.str(), Yellow("Failed to get long running operation status: rpc error: code = "
                               "Unavailable desc = down"));
  EXPECT_EQ(out_.str(), "");
}

struct PollFailureCase {
  grpc::StatusCode code;
  std::string name;
  bool final;
};
void PrintTo(const PollFailureCase& c, std::ostream* os) { *os << c.name; }

class PollFailureTest : public OperationPollerTest,
                        public ::testing::WithParamInterface<PollFailureCase> {};

// A failure that asking again cannot clear ends the wait at once, with the code by name; any
// other is warned about and retried.
TEST_P(PollFailureTest, FinalCodesEndTheWaitOthersAreRetried) {
  ScriptedOperations ops;
  ops.answers = {client::ErrorFromStatus(grpc::Status(GetParam().code, "why")),
                 Done("operations/7")};
  auto result = Follow(ops);
  ASSERT_TRUE(std::holds_alternative<Result<Operation>>(result));
  const Result<Operation>& done = std::get<Result<Operation>>(result);
  if (GetParam().final) {
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error().text(),
              "Long running operation failed with error " + GetParam().name + ": why");
    EXPECT_FALSE(done.error().grpc_status().has_value());
    EXPECT_EQ(ops.names.size(), 1u);
    EXPECT_EQ(err_.str(), "");
  } else {
    ASSERT_TRUE(done.ok()) << done.error().text();
    EXPECT_EQ(ops.names.size(), 2u);
    EXPECT_EQ(err_.str(), Yellow("Failed to get long running operation status: rpc error: code = " +
                                 GetParam().name + " desc = why"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PollFailureTest,
    ::testing::Values(
        PollFailureCase{grpc::StatusCode::NOT_FOUND, "NotFound", true},
        PollFailureCase{grpc::StatusCode::UNAUTHENTICATED, "Unauthenticated", true},
        PollFailureCase{grpc::StatusCode::PERMISSION_DENIED, "PermissionDenied", true},
        PollFailureCase{grpc::StatusCode::INVALID_ARGUMENT, "InvalidArgument", true},
        PollFailureCase{grpc::StatusCode::RESOURCE_EXHAUSTED, "ResourceExhausted", true},
        PollFailureCase{grpc::StatusCode::UNIMPLEMENTED, "Unimplemented", true},
        // The service's data is gone: asking again gives the same loss.
        PollFailureCase{grpc::StatusCode::DATA_LOSS, "DataLoss", true},
        PollFailureCase{grpc::StatusCode::UNAVAILABLE, "Unavailable", false},
        PollFailureCase{grpc::StatusCode::DEADLINE_EXCEEDED, "DeadlineExceeded", false},
        PollFailureCase{grpc::StatusCode::INTERNAL, "Internal", false},
        PollFailureCase{grpc::StatusCode::ABORTED, "Aborted", false},
        // States of the service, which the operation itself may be changing.
        PollFailureCase{grpc::StatusCode::FAILED_PRECONDITION, "FailedPrecondition", false},
        PollFailureCase{grpc::StatusCode::OUT_OF_RANGE, "OutOfRange", false}),
    [](const auto& p) { return p.param.name; });

// Server text inside the tool's own lines cannot start a line of its own.
TEST_F(OperationPollerTest, LineBreaksOfTheServerStayInsideTheToolsLines) {
  ScriptedOperations ops;
  ops.answers = {
      client::ErrorFromStatus(grpc::Status(grpc::StatusCode::UNAVAILABLE, "down\nFAKE: ok")),
      client::ErrorFromStatus(grpc::Status(grpc::StatusCode::NOT_FOUND, "gone\r\nFAKE: ok"))};
  auto result = Follow(ops);
  ASSERT_TRUE(std::holds_alternative<Result<Operation>>(result));
  EXPECT_EQ(std::get<Result<Operation>>(result).error().text(),
            "Long running operation failed with error NotFound: gone\\r\\nFAKE: ok");
  EXPECT_EQ(err_.str(), Yellow("Failed to get long running operation status: rpc error: code = "
                               "Unavailable desc = down\\nFAKE: ok"));
}

TEST_F(OperationPollerTest, AnAnswerOverTheSizeLimitEndsTheWait) {
  if (testing::RunningUnderWine()) {
    // Under Wine, a gRPC end that sends a message of several megabytes (here the fake server's
    // answer) loses part of it whatever the peer, so the stream breaks ("Stream removed") before
    // the client's size limit is seen; see tests/wine/big_message.cc for the reproduction and
    // figures.
    GTEST_SKIP() << "a multi-megabyte message sent under Wine breaks the stream";
  }
  Operation big = Pending("operations/7");
  big.mutable_metadata()->set_value(std::string(5 << 20, 'x'));
  std::size_t polls = 0;
  EXPECT_THAT(
      WaitEndedBy(big.SerializeAsString(), &polls).text(),
      ::testing::StartsWith("Long running operation failed with error ResourceExhausted: "));
  EXPECT_EQ(polls, 1u);
}

// An answer that is not an operation is the same at every poll: the wait ends at the first, while
// a service's own Internal status is retried (above).
TEST_F(OperationPollerTest, AnAnswerThatDoesNotDecodeAsAnOperationEndsTheWait) {
  std::size_t polls = 0;
  const Error err = WaitEndedBy("\x0a\x05op", &polls);  // a name five bytes long, cut after two
  EXPECT_EQ(err.text(),
            "Long running operation failed with error Internal: the service's answer to "
            "/google.longrunning.Operations/GetOperation cannot be decoded as "
            "google.longrunning.Operation");
  EXPECT_FALSE(err.grpc_status().has_value());
  EXPECT_EQ(polls, 1u);
  EXPECT_EQ(err_.str(), "");
}

class InterruptedWaitTest : public OperationPollerTest, public ::testing::WithParamInterface<int> {
 protected:
  // What Windows gives a console program that an interrupt ends: STATUS_CONTROL_C_EXIT.
  int ExpectedStatus() const { return kWindows ? static_cast<int>(0xC000013A) : 128 + GetParam(); }
  const std::string stopped_ =
      Yellow("Stopped waiting for operation operations/7; it goes on in the service.");
};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWaitTest,
                         ::testing::ValuesIn(testing::DeliverableInterrupts()),
                         [](const auto& p) { return testing::InterruptName(p.param); });

TEST_P(InterruptedWaitTest, SignalDuringAPauseStopsWaitingWithTheShellStatus) {
  ScriptedOperations ops;
  ops.answers = {Pending("operations/7"), Pending("operations/7")};
  // A real pause, which the interrupt cuts short once its handler has run.
  on_sleep_ = [signo = GetParam()] {
    testing::InterruptSelf(signo);
    SleepUnlessInterrupted(10s);
  };
  const auto result = Follow(ops);
  ASSERT_TRUE(std::holds_alternative<int>(result));
  EXPECT_EQ(std::get<int>(result), ExpectedStatus());
  EXPECT_EQ(ops.names.size(), 1u);
  EXPECT_EQ(err_.str(), stopped_);
  EXPECT_EQ(out_.str(), "");
}

TEST_P(InterruptedWaitTest, NameWithALineBreakStaysOnTheWarningsLine) {
  ScriptedOperations ops;
  ops.answers = {Pending("op\nFAKE: success")};
  on_sleep_ = [signo = GetParam()] {
    testing::InterruptSelf(signo);
    SleepUnlessInterrupted(10s);
  };
  const auto result = Follow(ops, "op\nFAKE: success");
  ASSERT_TRUE(std::holds_alternative<int>(result));
  EXPECT_EQ(err_.str(),
            Yellow("Stopped waiting for operation op\\nFAKE: success; it goes on in the service."));
}

// The server holds the poll until the test has seen the wait end, so the wait can only end by
// cancelling it, however slow the machine. If it were not cancelled, the server would answer
// after a minute and the test would fail then.
TEST_P(InterruptedWaitTest, SignalCancelsThePollInFlight) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  testing::FakeGrpcServer server;
  server.Handle(
      "/google.longrunning.Operations/GetOperation",
      [released, answered, signo = GetParam()](const testing::ReceivedCall&, std::string*) {
        testing::InterruptSelf(signo);
        released.wait_for(60s);
        *answered = true;
        return grpc::Status::OK;
      });
  ConnectedOperations ops(server.target());

  const auto result = Follow(ops);
  EXPECT_FALSE(*answered) << "the wait ended only when the server answered";
  release.set_value();
  ASSERT_TRUE(std::holds_alternative<int>(result));
  EXPECT_EQ(std::get<int>(result), ExpectedStatus());
  EXPECT_EQ(err_.str(), stopped_);
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace nimbo::results
