/*
 * Tests the rpc long-running handler with the same two scenarios: the polled answer wins over an
 * already-done starting operation, and each failure kind ends with its own error text and stderr
 * output. It defines its own ScriptedOperations fake and ExitCalled exception. The fixture
 * captures stdout and stderr in string streams, records each requested sleep and runs an optional
 * onSleep hook, and turns io.exit into a thrown ExitCalled so the test goes on when the handler
 * ends the process.
 */
#include "rpc/response_handlers.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <variant>

#include "base/result.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::rpc {
namespace {

using namespace std::chrono_literals;
using google::longrunning::Operation;
namespace dpb = corvane::gridara::deployment::v1alpha1;

const std::string kEsc = "\x1b";
std::string white(const std::string& s) { return kEsc + "[37m" + s + kEsc + "[0m\n"; }
std::string red(const std::string& s) { return kEsc + "[91m" + s + kEsc + "[0m\n"; }

// Thrown by the fixture's exit hook, carrying the status the handler asked to exit with.
struct ExitCalled {
  int status;
};

// Answers each poll with the next scripted operation or failure, recording the names asked for.
class ScriptedOperations : public OperationsClient {
 public:
  // Used in order, one per poll; the element at names.size() is the next answer.
  std::vector<std::variant<Operation, Error>> answers;
  std::vector<std::string> names;

  Error GetOperation(grpc::ClientContext*, const google::longrunning::GetOperationRequest& request,
                     Operation* response) override {
    // at() throws std::out_of_range when the handler polls more times than answers were scripted,
    // so an extra poll fails the test.
    const auto& answer = answers.at(names.size());
    names.push_back(request.name());
    // A scripted Error is returned as the poll's failure and leaves response untouched.
    if (const Error* err = std::get_if<Error>(&answer)) return *err;
    *response = std::get<Operation>(answer);
    return Error();
  }
};

// Builds an operation with only a name, so done is false.
Operation pending(const std::string& name) {
  Operation op;
  op.set_name(name);
  return op;
}

Operation doneWithDeployment(const std::string& name, const std::string& id) {
  dpb::Deployment deployment;
  deployment.set_id(id);
  Operation op = pending(name);
  op.set_done(true);
  op.mutable_response()->PackFrom(deployment);
  return op;
}

Result<std::unique_ptr<google::protobuf::Message>> castDeployment(
    const google::protobuf::Any* response) {
  auto deployment = std::make_unique<dpb::Deployment>();
  // A missing response gives an empty Deployment, never an error.
  if (response != nullptr) response->UnpackTo(deployment.get());
  return std::unique_ptr<google::protobuf::Message>(std::move(deployment));
}

class LongRunningTest : public ::testing::Test {
 protected:
  LongRunningTest() {
    io.out = &out;
    io.err = &err;
    io.argv = {"nimbo"};
    io.sleep = [this](std::chrono::nanoseconds d) {
      sleeps.push_back(d);
      if (onSleep) onSleep();
    };
    io.exit = [](int status) { throw ExitCalled{status}; };
    // Every variable reads as unset, so color stays on and output arrives wrapped in white or red.
    io.getenv = [](const std::string&) { return std::nullopt; };  // NO_COLOR included
    global_opts = globalopts::GlobalOpts::NewGlobalOptsWithDefaults(io);
  }

  // Follows the operation; the process's exit status when the handler ended it.
  std::optional<int> follow(OperationsClient& client, Error* result,
                            const CastFn& cast_fn = castDeployment) {
    try {
      *result = GenericHandleLongRunningResponseAsJSON(pending("operations/7"), global_opts.get(),
                                                       3ms, cast_fn, client);
    } catch (const ExitCalled& e) {
      return e.status;
    }
    return std::nullopt;
  }

  std::ostringstream out, err;
  Io io = Io::Process();
  std::unique_ptr<globalopts::GlobalOpts> global_opts;
  std::vector<std::chrono::nanoseconds> sleeps;
  // Runs after each recorded sleep when set, so a test can act between two polls.
  std::function<void()> onSleep;
};

TEST_F(LongRunningTest, PollsAtOnceAndPrintsThePolledResultNotTheStartingAnswer) {
  ScriptedOperations ops;
  ops.answers = {doneWithDeployment("operations/7", "polled")};
  Error result;
  try {
    result = GenericHandleLongRunningResponseAsJSON(doneWithDeployment("operations/7", "started"),
                                                    global_opts.get(), 3ms, castDeployment, ops);
  } catch (const ExitCalled& e) {
    FAIL() << "exit " << e.status;
  }
  EXPECT_FALSE(result) << result.text();
  EXPECT_EQ(ops.names, std::vector<std::string>{"operations/7"});
  // The first poll happens before any sleep, and a done answer ends the loop, so no sleep is
  // recorded.
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(out.str(), white("{\n  \"id\": \"polled\"\n}"));
  EXPECT_EQ(err.str(), "");
}

TEST_F(LongRunningTest, FailuresEndTheCommandWithTheirTexts) {
  Operation failed = pending("operations/7");
  failed.set_done(true);
  failed.mutable_error()->set_code(9);
  failed.mutable_error()->set_message("not ready");
  Operation failedOverTwoLines = failed;
  failedOverTwoLines.mutable_error()->set_message("not ready\nFAKE: success");
  Operation failedWithDetails = failed;
  dpb::Deployment detail;
  detail.set_id("d");
  failedWithDetails.mutable_error()->add_details()->PackFrom(detail);
  // Two identical details check that they are joined by one space inside the brackets.
  failedWithDetails.mutable_error()->add_details()->PackFrom(detail);
  const std::string detailText =
      "[type.googleapis.com/corvane.gridara.deployment.v1alpha1.Deployment] { id: \"d\" }";
  const CastFn refuse = [](const google::protobuf::Any*) {
    return Result<std::unique_ptr<google::protobuf::Message>>(Error::New("bad bytes"));
  };

  struct Case {
    std::string name;
    std::variant<Operation, Error> answer;
    CastFn cast_fn;
    std::string error;
    std::string stderrText;
  };
  // Shared prefix for the code 9 cases; the trailing space comes before the bracketed details.
  const std::string status_text = "Long running operation failed with error 9: not ready ";
  // NotFound fails the poll itself and is returned without logging. The operation-error cases log
  // the same text in red, and the cast failure is only returned.
  const Case cases[] = {
      {"NotFound", client::ErrorFromStatus(grpc::Status(grpc::StatusCode::NOT_FOUND, "gone")),
       castDeployment, "Long running operation failed with error NotFound: gone", ""},
      {"OperationError", failed, castDeployment, status_text + "([])", red(status_text + "([])")},
      // The service's message stays inside the tool's line.
      {"OperationErrorOverTwoLines", failedOverTwoLines, castDeployment,
       "Long running operation failed with error 9: not ready\\nFAKE: success ([])",
       red("Long running operation failed with error 9: not ready\\nFAKE: success ([])")},
      {"OperationErrorWithDetails", failedWithDetails, castDeployment,
       status_text + "([" + detailText + " " + detailText + "])",
       red(status_text + "([" + detailText + " " + detailText + "])")},
      {"CastFailure", doneWithDeployment("operations/7", "1"), refuse,
       "Failed to unmarshall long running operation response: bad bytes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.str("");
    err.str("");
    ScriptedOperations ops;
    ops.answers = {c.answer};
    Error result;
    // No case may end the process; nullopt means exit was never called.
    EXPECT_EQ(follow(ops, &result, c.cast_fn), std::nullopt);
    EXPECT_EQ(result.text(), c.error);
    // Each returned error is checked to carry no gRPC status, even for the NotFound case.
    EXPECT_FALSE(result.grpc_status().has_value());
    EXPECT_EQ(err.str(), c.stderrText);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace nimbo::rpc
