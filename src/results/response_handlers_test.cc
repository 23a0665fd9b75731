/*
 * Checks how the long-running handler treats a polled operation: the first poll's answer, not the
 * starting operation, is what gets printed, and each failure path yields its own error text and
 * stderr line. The fixture sends output to string buffers, records sleeps instead of pausing,
 * turns a process exit into a thrown ExitCalled, and reports every environment variable as unset
 * so colored output stays on.
 */
#include "results/response_handlers.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <variant>

#include "base/result.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "support/exit_called.h"
#include "support/scripted_operations.h"

namespace nimbo::results {
namespace {

using namespace std::chrono_literals;
using google::longrunning::Operation;
namespace dpb = corvane::gridara::deployment::v1alpha1;

const std::string kEsc = "\x1b";
// These wrap text the way the logger prints it in color, on stdout (White) and for detailed errors
// (Red), each ending with a newline.
std::string White(const std::string& s) { return kEsc + "[37m" + s + kEsc + "[0m\n"; }
std::string Red(const std::string& s) { return kEsc + "[91m" + s + kEsc + "[0m\n"; }

using testing::ExitCalled;
using testing::Pending;
using testing::ScriptedOperations;

// Builds a finished operation whose response packs a Deployment with the given id, so a test can
// tell which answer was printed.
Operation DoneWithDeployment(const std::string& name, const std::string& id) {
  dpb::Deployment deployment;
  deployment.set_id(id);
  Operation op = Pending(name);
  op.set_done(true);
  op.mutable_response()->PackFrom(deployment);
  return op;
}

Result<std::unique_ptr<google::protobuf::Message>> CastDeployment(
    const google::protobuf::Any* response) {
  // With no response, the cast yields an empty Deployment rather than failing.
  auto deployment = std::make_unique<dpb::Deployment>();
  if (response != nullptr) response->UnpackTo(deployment.get());
  return std::unique_ptr<google::protobuf::Message>(std::move(deployment));
}

class LongRunningTest : public ::testing::Test {
 protected:
  LongRunningTest() {
    io_.out = &out_;
    io_.err = &err_;
    io_.argv = {"nimbo"};
    io_.sleep = [this](std::chrono::nanoseconds d) { sleeps_.push_back(d); };
    // Exit throws, so a handler that ends the process unwinds back to Follow.
    io_.exit = testing::ThrowExitCalled;
    io_.getenv = [](const std::string&) { return std::nullopt; };  // NO_COLOR included
    global_opts_ = globalopts::GlobalOpts::NewGlobalOptsWithDefaults(io_);
  }

  // Follows the operation; the process's exit status when the handler ended it.
  std::optional<int> Follow(OperationsClient& client, Error* result,
                            const CastFn& cast_fn = CastDeployment) {
    try {
      *result = GenericHandleLongRunningResponseAsJSON(Pending("operations/7"), global_opts_.get(),
                                                       3ms, cast_fn, client);
    } catch (const ExitCalled& e) {
      return e.status;
    }
    return std::nullopt;
  }

  std::ostringstream out_, err_;
  Io io_ = Io::Process();
  std::unique_ptr<globalopts::GlobalOpts> global_opts_;
  std::vector<std::chrono::nanoseconds> sleeps_;
};

TEST_F(LongRunningTest, PollsAtOnceAndPrintsThePolledResultNotTheStartingAnswer) {
  ScriptedOperations ops;
  ops.answers = {DoneWithDeployment("operations/7", "polled")};
  Error result;
  try {
    // The starting operation is already done with id "started", yet the handler still polls once
    // and prints "polled", with no sleep.
    result = GenericHandleLongRunningResponseAsJSON(DoneWithDeployment("operations/7", "started"),
                                                    global_opts_.get(), 3ms, CastDeployment, ops);
  } catch (const ExitCalled& e) {
    FAIL() << "exit " << e.status;
  }
  EXPECT_FALSE(result) << result.text();
  EXPECT_EQ(ops.names, std::vector<std::string>{"operations/7"});
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_EQ(out_.str(), White("{\n  \"id\": \"polled\"\n}"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(LongRunningTest, FailuresEndTheCommandWithTheirTexts) {
  Operation failed = Pending("operations/7");
  failed.set_done(true);
  failed.mutable_error()->set_code(9);
  failed.mutable_error()->set_message("not ready");
  Operation failed_over_two_lines = failed;
  failed_over_two_lines.mutable_error()->set_message("not ready\nFAKE: success");
  Operation failed_with_details = failed;
  dpb::Deployment detail;
  detail.set_id("d");
  failed_with_details.mutable_error()->add_details()->PackFrom(detail);
  failed_with_details.mutable_error()->add_details()->PackFrom(detail);
  const std::string detail_text =
      "[type.googleapis.com/corvane.gridara.deployment.v1alpha1.Deployment] { id: \"d\" }";
  // A cast that always fails, used to reach the unmarshalling error path.
  const CastFn refuse = [](const google::protobuf::Any*) {
    return Result<std::unique_ptr<google::protobuf::Message>>(Error::New("bad bytes"));
  };

  struct Case {
    std::string name;
    std::variant<Operation, Error> answer;
    CastFn cast_fn;
    std::string error;
    std::string stderr_text;
  };
  // Shared prefix for the code 9 failures; its trailing space comes before the bracketed details,
  // which read "([])" when there are none.
  const std::string status_text = "Long running operation failed with error 9: not ready ";
  // NotFound is a poll failure that the poller ends with the code's name. That case and the cast
  // failure write nothing to stderr, while operation errors are also logged in red.
  const Case cases[] = {
      {"NotFound", client::ErrorFromStatus(grpc::Status(grpc::StatusCode::NOT_FOUND, "gone")),
       CastDeployment, "Long running operation failed with error NotFound: gone", ""},
      {"OperationError", failed, CastDeployment, status_text + "([])", Red(status_text + "([])")},
      // The service's message stays inside the tool's line.
      {"OperationErrorOverTwoLines", failed_over_two_lines, CastDeployment,
       "Long running operation failed with error 9: not ready\\nFAKE: success ([])",
       Red("Long running operation failed with error 9: not ready\\nFAKE: success ([])")},
      {"OperationErrorWithDetails", failed_with_details, CastDeployment,
       status_text + "([" + detail_text + " " + detail_text + "])",
       Red(status_text + "([" + detail_text + " " + detail_text + "])")},
      {"CastFailure", DoneWithDeployment("operations/7", "1"), refuse,
       "Failed to unmarshall long running operation response: bad bytes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    err_.str("");
    ScriptedOperations ops;
    ops.answers = {c.answer};
    Error result;
    EXPECT_EQ(Follow(ops, &result, c.cast_fn), std::nullopt);
    EXPECT_EQ(result.text(), c.error);
    // The returned error is checked to carry no gRPC status, even for the NotFound poll failure.
    EXPECT_FALSE(result.grpc_status().has_value());
    EXPECT_EQ(err_.str(), c.stderr_text);
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace nimbo::results
