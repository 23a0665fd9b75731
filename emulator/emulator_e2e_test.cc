// The emulator program as a process: start-up line, stopping, refusals before serving, a
// standard error that nobody reads, and a state file across a kill.
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "base/platform.h"
#include "e2e/emulator_process.h"
#include "e2e/process.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.grpc.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"
#include "google/longrunning/operations.grpc.pb.h"
#include "support/files.h"
#include "support/interrupts.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

namespace daemon = corvane::gridd::daemon;
namespace dep = corvane::gridara::deployment::v1alpha1;

std::unique_ptr<daemon::DaemonService::Stub> DaemonAt(const std::string& endpoint) {
  return daemon::DaemonService::NewStub(
      grpc::CreateChannel(endpoint, grpc::InsecureChannelCredentials()));
}

// Each signal from DeliverableInterrupts gets a fresh emulator. Every one must end the process
// with status 0 after it has answered one call, and the request log must already show that call.
TEST(EmulatorProcessTest, ServesUntilInterruptedAndExitsCleanly) {
  for (int signal : DeliverableInterrupts()) {
    EmulatorProcess emulator;
    daemon::HealthCheckResponse health;
    grpc::ClientContext context;
    // ASSERT ends the whole test, so a failed health check stops the loop for the remaining
    // signals too.
    ASSERT_TRUE(DaemonAt(emulator.endpoint())->HealthCheck(&context, {}, &health).ok());
    EXPECT_EQ(health.status(), daemon::RUNNING);

    emulator.Interrupt(signal);
    // Exit status 0 means the emulator takes the signal as a request to stop and does not die of
    // it.
    EXPECT_EQ(emulator.Wait(), 0) << "signal " << signal;
    // The log is checked after Wait, when the process has ended and its standard error is
    // complete.
    EXPECT_NE(emulator.Log().find("/corvane.gridd.daemon.DaemonService/HealthCheck OK "),
              std::string::npos)
        << emulator.Log();
  }
}

TEST(EmulatorProcessTest, ShutdownAnswersAndEndsTheProcess) {
  EmulatorProcess emulator;
  daemon::ShutdownResponse bye;
  grpc::ClientContext context;
  // Shutdown answers OK before the process ends, and Wait then sees status 0.
  EXPECT_TRUE(DaemonAt(emulator.endpoint())->Shutdown(&context, {}, &bye).ok());
  EXPECT_EQ(emulator.Wait(), 0);
}

TEST(EmulatorProcessTest, ReportsTheProjectFileAsAnAbsolutePath) {
  // A relative project file path. The answer resolves it against the test's current directory, so
  // this holds only if the child runs in that directory. From /work it would report
  // /work/projects/demo.json.
  EmulatorProcess emulator({"--project-file", "projects/demo.json"});
  daemon::ProjectInfoResponse info;
  grpc::ClientContext context;
  ASSERT_TRUE(DaemonAt(emulator.endpoint())->GetProjectInfo(&context, {}, &info).ok());
  EXPECT_EQ(info.project_file_path(),
            (std::filesystem::current_path() / "projects" / "demo.json").string());
}

TEST(EmulatorProcessTest, RefusesAPortInUseAndBadArguments) {
  EmulatorProcess first;
  // The second process asks for the exact endpoint the first one holds, so binding must fail.
  ProcessResult taken = RunProcess(EmulatorBinary(), {"--listen", first.endpoint()});
  // A failure to serve exits with 1 and a single stderr line. A bad command line, below, exits
  // with 2.
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.out, "");
  EXPECT_EQ(taken.err,
            "nimbo-emulator: cannot listen on " + first.endpoint() + ": Address already in use\n");

  ProcessResult bad = RunProcess(EmulatorBinary(), {"--operation-delay", "soon"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  // Only the first line is compared, since the usage text follows it.
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "nimbo-emulator: --operation-delay: time: invalid duration \"soon\"");
  EXPECT_NE(bad.err.find("Usage: nimbo-emulator"), std::string::npos);
}

TEST(EmulatorProcessTest, RefusesWrongFaultValuesWithOneClearLine) {
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {{"--fail", "NoSuchMethod=Unavailable"},
       "nimbo-emulator: --fail: unknown method \"NoSuchMethod\"; the methods are "
       "ListDeployments, "},
      {{"--fail", "GetOperation=Sometimes"},
       "nimbo-emulator: --fail: unknown status code \"Sometimes\"; the codes are Canceled, "},
      {{"--latency", "GetOperation=soon"},
       "nimbo-emulator: --latency: time: invalid duration \"soon\""},
      {{"--operation-fail", "OK"}, "nimbo-emulator: --operation-fail: OK is not a failure"},
  };
  for (const Case& c : cases) {
    // Each bad value must give status 2, nothing on stdout, a stderr that starts with the expected
    // line, then the usage.
    ProcessResult bad = RunProcess(EmulatorBinary(), c.args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    // Only a prefix is compared, so the lists of method and code names in these lines are checked
    // only as far as their first entry.
    EXPECT_EQ(bad.err.substr(0, c.first_line.size()), c.first_line) << bad.err;
    EXPECT_NE(bad.err.find("Usage: nimbo-emulator"), std::string::npos);
  }
}

TEST(EmulatorProcessTest, RefusesAStateFileThatHoldsNoStateAndLeavesIt) {
  TempDir dir;
  // The array is never closed, so the text is not valid JSON.
  const std::string path = dir.Write("state.json", "{\"format\": 1, \"deployments\": [}");
  ProcessResult refused =
      RunProcess(EmulatorBinary(), {"--listen=127.0.0.1:0", "--state-file", path});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "nimbo-emulator: the state file " + path +
                             " does not hold a state of nimbo-emulator (it is not JSON); it is "
                             "left as it is\n");
  // A refused state file must be left byte for byte as it was.
  EXPECT_EQ(ReadFileOrFail(path), "{\"format\": 1, \"deployments\": [}");
}

// A standard error that nobody reads holds up no call: the request log's lines that do not fit
// are dropped and counted, and once standard error is read again the log says how many.
TEST(EmulatorProcessTest, AStandardErrorThatNobodyReadsHoldsUpNoCall) {
  ChildProcess::Options options;
  // The test does not read the child's standard error until ReleaseStandardError, so that pipe
  // fills up.
  options.stderr_held = true;
  ChildProcess child(EmulatorBinary(), {"--listen=127.0.0.1:0"}, options);
  child.WriteInputAndClose("");
  std::string out, err;
  const auto start_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads in 100 ms slices until stdout holds a full line, or 20 s have passed.
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < start_deadline) {
    child.ReadOutput(std::chrono::milliseconds(100), &out, &err);
  }
  const std::string ready = "nimbo-emulator listening on ";
  // rfind(ready, 0) == 0 checks that stdout begins with the ready line.
  ASSERT_EQ(out.rfind(ready, 0), 0u) << out;
  const std::string endpoint = out.substr(ready.size(), out.find('\n') - ready.size());

  // Each line is some 60 bytes: far more than a pipe holds.
  constexpr int kCalls = 5000;
  // One stub, so every call goes over the same channel.
  auto stub = DaemonAt(endpoint);
  for (int i = 0; i < kCalls; ++i) {
    grpc::ClientContext context;
    // A call blocked behind a full standard error would fail at this 10 s deadline instead of
    // hanging the test.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    daemon::HealthCheckResponse health;
    const grpc::Status status = stub->HealthCheck(&context, {}, &health);
    ASSERT_TRUE(status.ok()) << "call " << i << ": " << status.error_message();
  }

  // Standard error is read again from here on, so the emulator can report how many lines it
  // dropped.
  child.ReleaseStandardError();
  child.RequestStop();
  // Reads both streams until ReadOutput reports nothing more, so err holds everything the child
  // wrote.
  while (child.ReadOutput(std::chrono::seconds(10), &out, &err)) {
  }
  const std::optional<ProcessEnd> end = child.Wait(std::chrono::seconds(10));
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, 0);
  int logged = 0;
  uint64_t dropped = 0;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long n = 0;
    // A line matching the drop notice adds its count; any other line must be a HealthCheck log
    // line.
    if (std::sscanf(line.c_str(), "nimbo-emulator: %llu log lines dropped here", &n) == 1) {
      EXPECT_EQ(line, "nimbo-emulator: " + std::to_string(n) +
                          " log lines dropped here: standard error did not take them in time");
      dropped += n;
    } else {
      EXPECT_EQ(line.rfind("/corvane.gridd.daemon.DaemonService/HealthCheck OK ", 0), 0u) << line;
      ++logged;
    }
  }
  // A dropped count above zero shows the pipe really filled. logged + dropped equal to kCalls
  // shows each call is either logged or counted as dropped, and only once.
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(logged + dropped, static_cast<uint64_t>(kCalls));
}

// A burst of creates from several clients, the emulator killed in the middle of it: the next
// run starts from the state file, which holds every create that was answered, whole.
TEST(EmulatorProcessTest, AKillDuringABurstOfCreatesLeavesAWholeStateFile) {
  TempDir dir;
  const std::string state_file = dir.path() + "/state.json";
  constexpr int kClients = 4;
  // Each client thread writes only its own vector, and the vectors are read only after join.
  std::vector<std::vector<std::string>> answered(kClients);  // deployment names per client
  std::atomic<int> answers{0};
  {
    EmulatorProcess emulator({"--state-file", state_file});
    // All four clients share one channel, each with its own stub.
    auto channel = grpc::CreateChannel(emulator.endpoint(), grpc::InsecureChannelCredentials());
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        auto stub = dep::DeploymentService::NewStub(channel);
        for (int i = 0; i < 10000; ++i) {
          dep::CreateDeploymentRequest request;
          request.mutable_deployment()->set_project_name("burst");
          request.mutable_deployment()->set_name("c" + std::to_string(c) + "_d" +
                                                 std::to_string(i));
          google::longrunning::Operation op;
          grpc::ClientContext context;
          context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
          // A failed call, at the latest once the kill has cut the connection, ends the client.
          // Only creates answered OK reach answered.
          if (!stub->CreateDeployment(&context, request, &op).ok()) return;  // killed
          answered[c].push_back(request.deployment().name());
          ++answers;
        }
      });
    }
    while (answers < 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    emulator.Kill();
    // The threads end once their calls start failing after the kill.
    for (std::thread& client : clients) client.join();
    // Killed by the signal, or by TerminateProcess with the status 1.
    EXPECT_EQ(emulator.Wait(), kWindows ? 1 : -1);
  }

  // The new run loads the state file that the killed run left behind.
  EmulatorProcess again({"--state-file", state_file});
  auto channel = grpc::CreateChannel(again.endpoint(), grpc::InsecureChannelCredentials());
  auto stub = dep::DeploymentService::NewStub(channel);
  std::set<std::string> listed;
  std::set<std::string> ids;
  dep::ListDeploymentsRequest request;
  request.set_project_name("burst");
  // 50 per page, walked until the page token comes back empty.
  request.set_page_size(50);
  do {
    dep::ListDeploymentsResponse page;
    grpc::ClientContext context;
    ASSERT_TRUE(stub->ListDeployments(&context, request, &page).ok());
    for (const auto& d : page.deployments()) {
      listed.insert(d.name());
      ids.insert(d.id());
    }
    request.set_page_token(page.next_page_token());
  } while (!request.page_token().empty());
  size_t total_answered = 0;
  for (const auto& names : answered) {
    total_answered += names.size();
    // Every create answered before the kill must be listed after the new start.
    for (const std::string& name : names) EXPECT_TRUE(listed.contains(name)) << name;
  }
  // At most the creates in flight at the kill were kept without their answer.
  EXPECT_GE(listed.size(), total_answered);
  EXPECT_LE(listed.size(), total_answered + kClients);
  // As many distinct ids as names, so no two kept deployments share an id.
  EXPECT_EQ(ids.size(), listed.size());
  // The operations left running finish in the new run.
  auto operations = google::longrunning::Operations::NewStub(channel);
  // Assumes one operation per kept create, named operations/1 up to operations/N. Each is polled
  // every 20 ms for up to 10 s and must end with a response, not an error.
  for (size_t n = 1; n <= listed.size(); ++n) {
    google::longrunning::GetOperationRequest get;
    get.set_name("operations/" + std::to_string(n));
    google::longrunning::Operation op;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      grpc::ClientContext context;
      ASSERT_TRUE(operations->GetOperation(&context, get, &op).ok()) << get.name();
      if (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!op.done() && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(op.has_response()) << op.ShortDebugString();
  }
}

}  // namespace
}  // namespace nimbo::testing
