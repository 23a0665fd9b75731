/*
 * Runs the emulator inside the test process and drives it over gRPC. EmulatorTest starts an
 * Emulator through Emulator::Start with Options and an Io whose request log goes to a string
 * stream and whose clock the test sets, then connects stubs for the deployment, operations and
 * daemon services. Subclasses change only what comes before the start: a longer operation delay, a
 * skip under Wine, fault options set by each test, or a state file in a temporary directory. The
 * tests check answers and error texts, the life of long-running operations, paging, validation,
 * injected faults and state carried across Restart. The log is read only once the emulator has
 * stopped.
 */
#include "emulator/emulator.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "base/grpc_code.h"
#include "emulator/deployment_filter.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.grpc.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"
#include "google/longrunning/operations.grpc.pb.h"
#include "support/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;
namespace daemon = corvane::gridd::daemon;
using google::longrunning::GetOperationRequest;
using google::longrunning::Operation;
using grpc::StatusCode;
using std::chrono::seconds;

// Parses protobuf text format into M. A text that does not parse is recorded as a non-fatal
// failure, and whatever was parsed so far, possibly an empty message, is still returned.
template <typename M>
M Parse(const std::string& text) {
  M message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
  return message;
}

// An emulator in this process on a free port, with a short operation delay and a clock the test
// sets, and stubs of its three services.
class EmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The request log goes into log_ and not to a real standard error, so tests can match its
    // lines once the emulator has stopped.
    io_.err = &log_;
    // The clock reads clock_seconds_ on each call, so a test that assigns clock_seconds_ moves the
    // emulator's time, even while an operation is running on another thread.
    io_.now = [this] { return std::chrono::system_clock::time_point(seconds(clock_seconds_)); };
    // Port 0 lets the system pick a free port; endpoint() then reports the port actually bound.
    options_.port = 0;
    // OperationDelay is virtual and SetUp runs after construction, so a subclass's override takes
    // effect here.
    options_.operation_delay = OperationDelay();
    options_.project_file = "/projects/demo/gridara.json";
    Restart();
  }

  // Starts a new emulator with options_, after stopping the one before.
  void Restart() {
    // The old emulator is destroyed before the new one starts, so its port is released and, with a
    // state file, it is done writing before the next run reads that file.
    emulator_.reset();
    Result<std::unique_ptr<Emulator>> started = Emulator::Start(options_, io_);
    // ASSERT returns only from Restart. A failed start leaves emulator_ null, and the stubs below
    // are not made.
    ASSERT_TRUE(started.ok()) << started.error().text();
    emulator_ = *std::move(started);
    // The endpoint changes with each start because the port is chosen again, so all three stubs
    // are rebuilt on the new channel.
    auto channel = grpc::CreateChannel(emulator_->endpoint(), grpc::InsecureChannelCredentials());
    deployments_ = dep::DeploymentService::NewStub(channel);
    operations_ = google::longrunning::Operations::NewStub(channel);
    daemon_ = daemon::DaemonService::NewStub(channel);
  }

  // The request log so far: the emulator writes it from a thread of its own, so it stops first.
  std::string StopAndReadLog() {
    // After this, emulator_ is null, so a test can make no further calls once it has read the log.
    emulator_.reset();
    return log_.str();
  }

  // 20 ms is long enough for an operation to be seen as not done in the answer to its create, and
  // short enough for WaitDone to finish quickly.
  virtual std::chrono::milliseconds OperationDelay() const { return std::chrono::milliseconds(20); }

  // Polls the operation until it is done.
  Operation WaitDone(const std::string& name) {
    // Polls every 5 ms for up to 10 s. A failed GetOperation returns at once with op as that call
    // left it. On timeout, the last op that was not done is returned, so a caller's UnpackTo of
    // its response yields false.
    auto deadline = std::chrono::steady_clock::now() + seconds(10);
    GetOperationRequest request;
    request.set_name(name);
    Operation op;
    while (std::chrono::steady_clock::now() < deadline) {
      grpc::ClientContext context;
      grpc::Status status = operations_->GetOperation(&context, request, &op);
      EXPECT_TRUE(status.ok()) << status.error_message();
      if (!status.ok() || op.done()) return op;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << name << " never finished";
    return op;
  }

  grpc::Status Create(const std::string& project, const std::string& name, Operation* op,
                      const std::string& extra = "") {
    // extra is text-format Deployment fields placed inside the braces. For example, extra `tag:
    // "demo"` parses as `deployment { tag: "demo" }`. The project and name are set after parsing,
    // so they override any given in extra.
    auto request = Parse<dep::CreateDeploymentRequest>("deployment { " + extra + " }");
    request.mutable_deployment()->set_project_name(project);
    request.mutable_deployment()->set_name(name);
    grpc::ClientContext context;
    return deployments_->CreateDeployment(&context, request, op);
  }

  // Creates a deployment and waits until it runs; returns it as the operation left it.
  dep::Deployment CreateRunning(const std::string& project, const std::string& name,
                                const std::string& extra = "") {
    Operation op;
    grpc::Status status = Create(project, name, &op, extra);
    EXPECT_TRUE(status.ok()) << status.error_message();
    dep::Deployment deployment;
    // The returned deployment is the operation's response, the deployment as it was when the start
    // finished, and not the result of a later Get.
    EXPECT_TRUE(WaitDone(op.name()).response().UnpackTo(&deployment));
    return deployment;
  }

  dep::Deployment Get(const std::string& project, const std::string& id,
                      dep::ViewType view = dep::FULL) {
    dep::GetDeploymentRequest request;
    request.set_project_name(project);
    request.set_id(id);
    request.set_view(view);
    dep::GetDeploymentResponse response;
    grpc::ClientContext context;
    grpc::Status status = deployments_->GetDeployment(&context, request, &response);
    EXPECT_TRUE(status.ok()) << status.error_message();
    return response.deployment();
  }

  // The status of a GetDeployment call (of GetOperation, DeleteDeployment, SetDeploymentTags
  // below), for calls that are to fail.
  grpc::Status GetStatus(const std::string& project, const std::string& id) {
    dep::GetDeploymentRequest request;
    request.set_project_name(project);
    request.set_id(id);
    dep::GetDeploymentResponse response;
    grpc::ClientContext context;
    return deployments_->GetDeployment(&context, request, &response);
  }

  grpc::Status GetOperationStatus(const std::string& name) {
    GetOperationRequest request;
    request.set_name(name);
    Operation op;
    grpc::ClientContext context;
    return operations_->GetOperation(&context, request, &op);
  }

  grpc::Status DeleteStatus(const std::string& id) {
    dep::DeleteDeploymentRequest request;
    request.set_id(id);
    Operation op;
    grpc::ClientContext context;
    return deployments_->DeleteDeployment(&context, request, &op);
  }

  // deployment_id of SetDeploymentTagsRequest is numeric, unlike the string ids used by Get and
  // Delete, hence the int64 parameter.
  grpc::Status SetTagsStatus(int64_t id) {
    dep::SetDeploymentTagsRequest request;
    request.set_deployment_id(id);
    dep::SetDeploymentTagsResponse response;
    grpc::ClientContext context;
    return deployments_->SetDeploymentTags(&context, request, &response);
  }

  grpc::Status List(const dep::ListDeploymentsRequest& request,
                    dep::ListDeploymentsResponse* response) {
    grpc::ClientContext context;
    return deployments_->ListDeployments(&context, request, response);
  }

  // Seconds since the epoch. It is atomic because the emulator's threads read it through io_.now
  // while the test writes it.
  std::atomic<int64_t> clock_seconds_{1'700'000'000};
  // A plain ostringstream written by the emulator's own thread, so it is read only after
  // StopAndReadLog has destroyed the emulator.
  std::ostringstream log_;
  Io io_;
  Options options_;
  // Declared after clock_seconds_, log_, io_ and options_, so it is destroyed before them; its
  // threads can still use the clock and the log while it stops.
  std::unique_ptr<Emulator> emulator_;
  std::unique_ptr<dep::DeploymentService::Stub> deployments_;
  std::unique_ptr<google::longrunning::Operations::Stub> operations_;
  std::unique_ptr<daemon::DaemonService::Stub> daemon_;
};

// Operations that run long enough for the test to look at them while they run, also on a
// loaded machine.
class EmulatorSlowOperationTest : public EmulatorTest {
 protected:
  std::chrono::milliseconds OperationDelay() const override {
    // A full second keeps a created deployment in STARTING, and a deleted one in STOPPING, long
    // enough for the test to call Get and see that state.
    return std::chrono::milliseconds(1000);
  }
};

// The request's id, status and stop_time are all ignored: the first deployment gets id "1", the
// first operation "operations/1", and the final deployment has RUNNING status and no stop_time.
TEST_F(EmulatorSlowOperationTest, CreateAnswersAnOperationThatFinishesRunning) {
  Operation op;
  ASSERT_TRUE(Create("my_project", "my_deployment", &op, R"(
      tag: "demo" launch_config { config_json: "{\"template\": \"small\"}" }
      id: "999" status: STOPPED stop_time { seconds: 5 })")
                  .ok());
  EXPECT_EQ(op.name(), "operations/1");
  EXPECT_FALSE(op.done());
  EXPECT_TRUE(op.metadata().Is<dep::CreateDeploymentMetadata>());
  // Get sees STARTING at once: the deployment is stored when the create is answered, before its
  // operation finishes.
  EXPECT_EQ(Get("my_project", "1").status(), dep::Deployment::STARTING);

  // The clock is moved while the 1 s start is still running, so start_time takes 1'700'000'123 and
  // not the time of the create.
  clock_seconds_ = 1'700'000'123;
  Operation done = WaitDone(op.name());
  ASSERT_TRUE(done.has_response()) << done.ShortDebugString();
  EXPECT_EQ(done.response().type_url(),
            "type.googleapis.com/corvane.gridara.deployment.v1alpha1.Deployment");
  dep::Deployment deployment;
  ASSERT_TRUE(done.response().UnpackTo(&deployment));
  // What the server manages is its own, whatever the request said.
  EXPECT_EQ(deployment.ShortDebugString(),
            R"(id: "1" project_name: "my_project" name: "my_deployment" tag: "demo" )"
            R"(status: RUNNING launch_config { config_json: "{\"template\": \"small\"}" } )"
            R"(start_time { seconds: 1700000123 })");
  EXPECT_EQ(Get("my_project", "1").ShortDebugString(), deployment.ShortDebugString());
}

// The deployment goes from RUNNING through STOPPING to STOPPED. stop_time takes the clock as the
// delete finishes (1'700'000'500), and start_time keeps its value from the create.
TEST_F(EmulatorSlowOperationTest, DeleteGoesThroughStoppingToStoppedAndAnswersTheDeployment) {
  dep::Deployment running = CreateRunning("proj", "dep_one");
  dep::DeleteDeploymentRequest request;
  request.set_id(running.id());
  Operation op;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(deployments_->DeleteDeployment(&context, request, &op).ok());
  }
  EXPECT_FALSE(op.done());
  EXPECT_TRUE(op.metadata().Is<dep::DeleteDeploymentMetadata>());
  EXPECT_EQ(Get("proj", running.id()).status(), dep::Deployment::STOPPING);

  clock_seconds_ = 1'700'000'500;
  dep::Deployment stopped;
  ASSERT_TRUE(WaitDone(op.name()).response().UnpackTo(&stopped));
  EXPECT_EQ(stopped.status(), dep::Deployment::STOPPED);
  EXPECT_EQ(stopped.stop_time().seconds(), 1'700'000'500);
  EXPECT_EQ(stopped.start_time().seconds(), running.start_time().seconds());

  // A second delete finds nothing left to stop.
  grpc::ClientContext context;
  grpc::Status again = deployments_->DeleteDeployment(&context, request, &op);
  // A deployment that is already STOPPED refuses a delete with FAILED_PRECONDITION; it is not
  // treated as a second successful delete.
  EXPECT_EQ(again.error_code(), StatusCode::FAILED_PRECONDITION);
  EXPECT_EQ(again.error_message(), "deployment \"1\" is already stopped");
}

// The delete arrives while the 1 s start is still running. The create's operation then ends with
// an ABORTED error instead of a deployment, and the delete's operation answers the STOPPED
// deployment.
TEST_F(EmulatorSlowOperationTest, DeleteBeforeTheStartFinishesFailsTheCreateOperation) {
  Operation create;
  ASSERT_TRUE(Create("proj", "short_lived", &create).ok());
  dep::DeleteDeploymentRequest request;
  // The id is "1" because this is the first create of the run.
  request.set_id("1");
  Operation remove;
  grpc::ClientContext context;
  ASSERT_TRUE(deployments_->DeleteDeployment(&context, request, &remove).ok());

  Operation created = WaitDone(create.name());
  EXPECT_EQ(created.error().code(), static_cast<int>(StatusCode::ABORTED));
  EXPECT_EQ(created.error().message(), "deployment \"1\" was stopped or deleted before it started");
  dep::Deployment stopped;
  ASSERT_TRUE(WaitDone(remove.name()).response().UnpackTo(&stopped));
  EXPECT_EQ(stopped.status(), dep::Deployment::STOPPED);
}

// Bursts of calls from this process to its own emulator.
class EmulatorBurstTest : public EmulatorTest {
 protected:
  void SetUp() override {
    // The check runs before EmulatorTest::SetUp, so a skipped test never starts an emulator.
    if (testing::RunningUnderWine()) {
      // Under Wine 8.0 on a loaded machine, gRPC connections between two endpoints that both
      // run under Wine break now and then during a burst: the calls in flight fail with UNKNOWN
      // "Stream removed", some that follow with UNAVAILABLE "Endpoint read failed", "End of TCP
      // stream" or "WSA Error" (here: 6 of 240 calls in 1 of 12 runs of the 120 creates). The
      // emulator's code plays no part: tests/wine/loopback_burst.cc, a plain echo service,
      // loses calls the same way (6 threads x 500 calls: 6 to 521 lost in 4 of 11 runs with
      // server and client in one process, 9 or 10 in 2 of 10 runs with them in two Wine
      // processes), and none with either end on Linux (5 runs).
      GTEST_SKIP() << "gRPC calls between two Wine endpoints are lost in bursts";
    }
    EmulatorTest::SetUp();
  }
};

// Creates are not waited for, since listing counts STARTING deployments. Zero-padded names such as
// dep_0007 make creation order and name order agree, so names[i] can be checked against dep_i.
TEST_F(EmulatorBurstTest, PagingOverAThousandDeploymentsLosesAndRepeatsNone) {
  for (int i = 0; i < 1000; ++i) {
    Operation op;
    // fmt::format("dep_{:04}", 12) gives "dep_0012".
    const grpc::Status status = Create("big", fmt::format("dep_{:04}", i), &op);
    ASSERT_TRUE(status.ok()) << i << ": " << status.error_code() << " " << status.error_message();
  }
  CreateRunning("other", "dep_0000");  // another project's stays out

  dep::ListDeploymentsRequest request;
  request.set_project_name("big");
  request.set_page_size(7);
  std::vector<std::string> names;
  int pages = 0;
  do {
    dep::ListDeploymentsResponse page;
    ASSERT_TRUE(List(request, &page).ok());
    // A page never holds more than page_size deployments.
    ASSERT_LE(page.deployments_size(), 7);
    for (const auto& d : page.deployments()) names.push_back(d.name());
    request.set_page_token(page.next_page_token());
    ++pages;
    // After 50 pages (350 deployments seen), one more is created. It must come out last and must
    // not shift the walk, which would repeat or skip a name.
    if (pages == 50) {
      // Deployments created during the walk come last; the walk is not disturbed.
      Operation op;
      ASSERT_TRUE(Create("big", "late_comer", &op).ok());
    }
  } while (!request.page_token().empty() && pages < 1000);
  ASSERT_EQ(names.size(), 1001u);
  // 1001 deployments at 7 per page fill exactly 143 pages (7 × 143 = 1001). The 143rd page ends
  // the walk with an empty token, and no empty extra page is returned.
  EXPECT_EQ(pages, 143);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(names[i], fmt::format("dep_{:04}", i));
  EXPECT_EQ(names[1000], "late_comer");
}

TEST_F(EmulatorTest, ListAppliesItsFiltersAndDefaultPageSize) {
  // Listing does not wait for operations: STARTING already counts as not stopped.
  Operation op;
  // Names dep_00 to dep_24, all tagged ab_c. Ids run from 1 to 25 in this order, so id "3" is
  // dep_02.
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(Create("proj", fmt::format("dep_{:02}", i), &op, "tag: \"ab_c\"").ok());
  }
  dep::StopDeploymentRequest stop;
  stop.set_project_name("proj");
  stop.set_id("3");
  dep::StopDeploymentResponse stopped;
  grpc::ClientContext context;
  // StopDeployment answers at once and does not go through an operation, so the stop is already in
  // place when the listings below run.
  ASSERT_TRUE(deployments_->StopDeployment(&context, stop, &stopped).ok());

  struct Case {
    const char* label;
    std::string query;
    int count;
    bool more;
  };
  // The "property filters" case keeps dep_10 to dep_19: 10 names contain "dep_1", none of them is
  // the stopped dep_02, and all carry the tag. In the "page size 0 is 20" case, 25 deployments
  // leave 5 for a next page, so a token is returned.
  const Case cases[] = {
      {"page size 0 is 20", "", 20, true},
      {"by name", R"(deployment_name: "dep_07")", 1, false},
      {"stopped only", "deployment_stopped_status_filter: STOPPED_DEPLOYMENTS", 1, false},
      {"property filters", R"(
          filters { deployment_name_property_filter { operator: CONTAINS deployment_name: "dep_1" } }
          filters { stopped_status_property_filter { stopped_status: NOT_STOPPED_DEPLOYMENTS } }
          filters { tags_property_filter { tag: "ab_c" } })",
       10, false},
      {"unknown enum numbers are the defaults", "view: 7 deployment_stopped_status_filter: 9", 20,
       true},
  };
  for (const Case& c : cases) {
    auto request = Parse<dep::ListDeploymentsRequest>(c.query);
    request.set_project_name("proj");
    dep::ListDeploymentsResponse page;
    grpc::Status status = List(request, &page);
    ASSERT_TRUE(status.ok()) << c.label << ": " << status.error_message();
    EXPECT_EQ(page.deployments_size(), c.count) << c.label;
    EXPECT_EQ(!page.next_page_token().empty(), c.more) << c.label;
  }
}

TEST_F(EmulatorTest, BasicViewLeavesOutWorkerDataInListAndGet) {
  const std::string worker_data = R"(
      worker_flags { worker_type: "w" key: "k" value: "v" } player_info { capacity: 3 }
      worker_connection_capacities { worker_type: "w" max_capacity: 10 }
      worker_connection_rate_limits { worker_type: "w" requests_in_duration: 5 })";
  // Each worker field is filled so that BASIC has something to leave out; the response of the
  // create is the FULL form.
  dep::Deployment full = CreateRunning("proj", "with_workers", worker_data);
  EXPECT_EQ(full.worker_flags_size(), 1);

  auto request = Parse<dep::ListDeploymentsRequest>(R"(project_name: "proj" view: BASIC)");
  dep::ListDeploymentsResponse page;
  ASSERT_TRUE(List(request, &page).ok());
  ASSERT_EQ(page.deployments_size(), 1);
  dep::Deployment basic = full;
  ApplyView(dep::BASIC, &basic);  // what it leaves out is checked on its own
  // Checks that BASIC really changes this deployment, so the comparisons below cannot pass with a
  // view that leaves out nothing.
  ASSERT_NE(basic.ShortDebugString(), full.ShortDebugString());
  EXPECT_EQ(page.deployments(0).ShortDebugString(), basic.ShortDebugString());
  EXPECT_EQ(Get("proj", full.id(), dep::BASIC).ShortDebugString(), basic.ShortDebugString());
  EXPECT_EQ(Get("proj", full.id(), dep::FULL).ShortDebugString(), full.ShortDebugString());
}

TEST_F(EmulatorTest, InvalidRequestsAnswerInvalidArgumentWithTheValidationText) {
  const std::string name_rule = R"(must be a string conforming to regex "^[a-z0-9_]{3,32}$")";
  Operation op;
  // Each call runs while the cases array is built, before any check. All the create calls share
  // op.
  auto call_create = [&](const std::string& text) {
    grpc::ClientContext context;
    return deployments_->CreateDeployment(&context, Parse<dep::CreateDeploymentRequest>(text), &op);
  };
  auto call_list = [&](const std::string& text) {
    dep::ListDeploymentsResponse page;
    return List(Parse<dep::ListDeploymentsRequest>(text), &page);
  };
  auto call_capacities = [&](const std::string& text) {
    dep::SetDeploymentWorkerCapacitiesResponse response;
    grpc::ClientContext context;
    return deployments_->SetDeploymentWorkerCapacities(
        &context, Parse<dep::SetDeploymentWorkerCapacitiesRequest>(text), &response);
  };
  struct Case {
    grpc::Status status;
    std::string want;
  };
  // The capacities case names no deployment, yet it is answered with INVALID_ARGUMENT and not
  // NOT_FOUND: the fields are validated before any lookup.
  const Case cases[] = {
      {call_create(""), "invalid field Deployment: message must exist"},
      {call_create(R"(deployment { project_name: "My_Project" name: "ok_name" })"),
       "invalid field Deployment.ProjectName: value 'My_Project' " + name_rule},
      {call_create(R"(deployment { project_name: "proj" name: "a name" })"),
       "invalid field Deployment.Name: value 'a name' " + name_rule},
      {call_create(R"(deployment { project_name: "proj" name: "capped"
                      worker_connection_capacities { max_capacity: -5 } })"),
       "invalid field Deployment.WorkerConnectionCapacities.MaxCapacity: "
       "value '-5' must be greater than '-1'"},
      {call_list(R"(project_name: "proj" page_size: 51)"),
       "invalid field PageSize: value '51' must be less than '51'"},
      {call_list(R"(project_name: "proj" page_size: -1)"),
       "invalid field PageSize: value '-1' must be greater than '-1'"},
      {call_list(""), "invalid field ProjectName: value '' " + name_rule},
      {call_capacities("worker_connection_capacities { max_capacity: -1 }"),
       "invalid field WorkerConnectionCapacities.MaxCapacity: "
       "value '-1' must be greater than '-1'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.error_code(), StatusCode::INVALID_ARGUMENT) << c.want;
    EXPECT_EQ(c.status.error_message(), c.want);
  }
}

// A name may be used only once at a time per project among deployments that are not stopped. The
// same name in another project, or after a stop, is accepted.
TEST_F(EmulatorTest, OneDeploymentOfANameRunsPerProject) {
  dep::Deployment first = CreateRunning("proj", "unique");
  Operation op;
  grpc::Status twice = Create("proj", "unique", &op);
  EXPECT_EQ(twice.error_code(), StatusCode::ALREADY_EXISTS);
  EXPECT_EQ(
      twice.error_message(),
      "project \"proj\" already has a deployment named \"unique\" that is not stopped (id 1)");
  EXPECT_TRUE(Create("other_proj", "unique", &op).ok());

  dep::GetRunningDeploymentByNameRequest by_name;
  by_name.set_project_name("proj");
  by_name.set_deployment_name("unique");
  dep::GetDeploymentResponse found;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(deployments_->GetRunningDeploymentByName(&context, by_name, &found).ok());
  }
  EXPECT_EQ(found.deployment().id(), first.id());

  dep::StopDeploymentRequest stop;
  stop.set_project_name("proj");
  stop.set_id(first.id());
  for (int i = 0; i < 2; ++i) {  // stopping a stopped deployment changes nothing
    dep::StopDeploymentResponse stopped;
    grpc::ClientContext context;
    ASSERT_TRUE(deployments_->StopDeployment(&context, stop, &stopped).ok());
  }
  {
    grpc::ClientContext context;
    // Once stopped, the deployment no longer counts as running under its name, so the lookup by
    // name gives NOT_FOUND and the name can be created again.
    EXPECT_EQ(deployments_->GetRunningDeploymentByName(&context, by_name, &found).error_code(),
              StatusCode::NOT_FOUND);
  }
  EXPECT_TRUE(Create("proj", "unique", &op).ok());
}

TEST_F(EmulatorTest, UnknownIdsAndOperationsAreNotFound) {
  dep::Deployment d = CreateRunning("proj", "known");
  struct Case {
    grpc::Status status;
    std::string want;
  };
  // "01" does not find deployment 1, so the id is not compared as a number. A deployment looked up
  // under another project is not found, and neither is "operations/2", since only operations/1
  // exists.
  const Case cases[] = {
      {GetStatus("proj", "2"), "deployment \"2\" not found"},
      {GetStatus("other", d.id()), "deployment \"1\" not found"},
      {GetStatus("proj", "01"), "deployment \"01\" not found"},
      {GetStatus("proj", "abc"), "deployment \"abc\" not found"},
      {DeleteStatus(""), "deployment \"\" not found"},
      {SetTagsStatus(77), "deployment \"77\" not found"},
      {GetOperationStatus("operations/2"), "operation \"operations/2\" not found"},
      {GetOperationStatus(""), "operation \"\" not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.error_code(), StatusCode::NOT_FOUND) << c.want;
    EXPECT_EQ(c.status.error_message(), c.want);
  }
}

// A page token holds its place in one query. It may be reused with another page size, but any
// other view or project, or a token the emulator did not issue, is refused.
TEST_F(EmulatorTest, PageTokensOnlyContinueTheirOwnQuery) {
  Operation op;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Create("proj", fmt::format("dep_{}", i), &op).ok());
  auto request = Parse<dep::ListDeploymentsRequest>(R"(project_name: "proj" page_size: 1)");
  dep::ListDeploymentsResponse first;
  ASSERT_TRUE(List(request, &first).ok());
  const std::string token = first.next_page_token();
  ASSERT_FALSE(token.empty());

  // Another page size keeps the place.
  request.set_page_token(token);
  request.set_page_size(5);
  dep::ListDeploymentsResponse rest;
  ASSERT_TRUE(List(request, &rest).ok());
  // Page size 5 after a first page of 1 gives the other two deployments, dep_1 and dep_2, and no
  // further token.
  ASSERT_EQ(rest.deployments_size(), 2);
  EXPECT_EQ(rest.deployments(0).name(), "dep_1");
  EXPECT_EQ(rest.next_page_token(), "");

  for (const char* text : {R"(project_name: "proj" page_token: "garbage")",
                           R"(project_name: "proj" view: BASIC)", R"(project_name: "other")"}) {
    auto bad = Parse<dep::ListDeploymentsRequest>(text);
    // Cases with no token of their own reuse the token from the first listing, so each of them
    // tests a real token under a changed query.
    if (bad.page_token().empty()) bad.set_page_token(token);
    dep::ListDeploymentsResponse page;
    grpc::Status status = List(bad, &page);
    EXPECT_EQ(status.error_code(), StatusCode::INVALID_ARGUMENT) << text;
    EXPECT_EQ(status.error_message(),
              "invalid page token \"" + bad.page_token() + "\": it was not made for this query");
  }
}

TEST_F(EmulatorTest, UpdateCopiesOnlyTheMaskedFields) {
  dep::Deployment d = CreateRunning("proj", "updatable", R"(tag: "keep_me" description: "old")");
  auto update = [&](const std::string& text, dep::UpdateDeploymentResponse* response) {
    auto request = Parse<dep::UpdateDeploymentRequest>(text);
    // The update's target is given by id, project and name, set after parsing so each request
    // below is aimed at the deployment d.
    request.mutable_deployment()->set_id(d.id());
    request.mutable_deployment()->set_project_name("proj");
    request.mutable_deployment()->set_name("updatable");
    grpc::ClientContext context;
    return deployments_->UpdateDeployment(&context, request, response);
  };
  dep::UpdateDeploymentResponse response;
  ASSERT_TRUE(update(R"(deployment { description: "new" tag: "ignored" }
                        update_mask { paths: "description" })",
                     &response)
                  .ok());
  EXPECT_EQ(response.deployment().description(), "new");
  // tag was set in the request but not named in the mask, so the stored tag stays as it was.
  EXPECT_THAT(response.deployment().tag(), ::testing::ElementsAre("keep_me"));
  EXPECT_EQ(Get("proj", d.id()).description(), "new");

  // No mask: every updatable field takes the request's value.
  ASSERT_TRUE(update(R"(deployment { tag: "t_one" tag: "t_two" })", &response).ok());
  EXPECT_THAT(response.deployment().tag(), ::testing::ElementsAre("t_one", "t_two"));
  // With no mask, description takes the request's empty value and is cleared. status cannot be
  // updated, so it stays RUNNING.
  EXPECT_EQ(response.deployment().description(), "");
  EXPECT_EQ(response.deployment().status(), dep::Deployment::RUNNING);

  struct Case {
    std::string mask;
    std::string want;
  };
  // name and status are fields of Deployment that cannot be updated, and are refused by name. A
  // path that is no field at all gets a different text.
  const Case cases[] = {
      {R"(paths: "name")", "field \"name\" of a deployment cannot be updated"},
      {R"(paths: "status")", "field \"status\" of a deployment cannot be updated"},
      {R"(paths: "no_such_field")", "update mask names no field of Deployment: \"no_such_field\""},
  };
  for (const Case& c : cases) {
    grpc::Status status = update("deployment { } update_mask { " + c.mask + " }", &response);
    EXPECT_EQ(status.error_code(), StatusCode::INVALID_ARGUMENT) << c.mask;
    EXPECT_EQ(status.error_message(), c.want);
  }
}

TEST_F(EmulatorTest, SetMethodsReplaceTheirLists) {
  dep::Deployment d = CreateRunning("proj", "settable", R"(tag: "old_tag")");
  const int64_t id = std::stoll(d.id());
  // A ClientContext serves one call only, hence one per Set method.
  grpc::ClientContext c1, c2, c3, c4;
  dep::SetDeploymentTagsResponse r1;
  ASSERT_TRUE(deployments_
                  ->SetDeploymentTags(
                      &c1,
                      Parse<dep::SetDeploymentTagsRequest>("deployment_id: " + d.id() +
                                                           R"( tags: "tag_a" tags: "Tag_B")"),
                      &r1)
                  .ok());
  dep::SetDeploymentWorkerFlagsResponse r2;
  ASSERT_TRUE(deployments_
                  ->SetDeploymentWorkerFlags(
                      &c2,
                      Parse<dep::SetDeploymentWorkerFlagsRequest>(
                          "deployment_id: " + d.id() + R"( worker_flags { key: "k" value: "v" })"),
                      &r2)
                  .ok());
  dep::SetDeploymentWorkerCapacitiesResponse r3;
  ASSERT_TRUE(deployments_
                  ->SetDeploymentWorkerCapacities(
                      &c3,
                      Parse<dep::SetDeploymentWorkerCapacitiesRequest>(
                          "deployment_id: " + d.id() +
                          R"( worker_connection_capacities { worker_type: "w" max_capacity: 0 })"),
                      &r3)
                  .ok());
  dep::SetDeploymentWorkerRateLimitsResponse r4;
  ASSERT_TRUE(deployments_
                  ->SetDeploymentWorkerRateLimits(
                      &c4,
                      Parse<dep::SetDeploymentWorkerRateLimitsRequest>(
                          "deployment_id: " + std::to_string(id) +
                          R"( worker_connection_rate_limits { duration { seconds: 1 } })"),
                      &r4)
                  .ok());
  // old_tag is gone, so each Set method replaces its list and does not add to it. max_capacity 0
  // is the proto3 default, so it does not appear in the text. The doubled braces are fmt's escape
  // for literal braces.
  EXPECT_EQ(
      Get("proj", d.id()).ShortDebugString(),
      fmt::format(R"(id: "1" project_name: "proj" name: "settable" tag: "tag_a" tag: "Tag_B" )"
                  R"(status: RUNNING worker_flags {{ key: "k" value: "v" }} )"
                  R"(start_time {{ seconds: {} }} )"
                  R"(worker_connection_capacities {{ worker_type: "w" }} )"
                  R"(worker_connection_rate_limits {{ duration {{ seconds: 1 }} }})",
                  d.start_time().seconds()));
}

TEST_F(EmulatorTest, ALaunchConfigOverTheReceiveLimitIsResourceExhausted) {
  if (testing::RunningUnderWine()) {
    // Under Wine, a gRPC end that sends a message of several megabytes (here the client's
    // request) loses part of it whatever the peer, so the stream breaks ("Failed parsing HTTP/2")
    // before the service sees the request; see tests/wine/big_message.cc for the reproduction
    // and figures.
    GTEST_SKIP() << "a multi-megabyte message sent under Wine breaks the stream";
  }
  Operation op;
  // 5 MiB of config is more than the 4 MiB the service accepts, so the request is refused before
  // the service handles it.
  const std::string huge(5 * 1024 * 1024, 'x');
  dep::CreateDeploymentRequest request;
  request.mutable_deployment()->set_project_name("proj");
  request.mutable_deployment()->set_name("huge");
  request.mutable_deployment()->mutable_launch_config()->set_config_json(huge);
  grpc::ClientContext context;
  grpc::Status status = deployments_->CreateDeployment(&context, request, &op);
  EXPECT_EQ(status.error_code(), StatusCode::RESOURCE_EXHAUSTED);
  // The text reports the request's own serialized size, and the limit both in bytes and in MiB.
  EXPECT_EQ(status.error_message(),
            fmt::format("request of {} bytes is larger than the 4194304 bytes (4 MiB) this "
                        "service accepts",
                        request.ByteSizeLong()));

  // The service goes on serving.
  EXPECT_EQ(CreateRunning("proj", "huge").name(), "huge");
  EXPECT_THAT(StopAndReadLog(), ::testing::HasSubstr("/CreateDeployment ResourceExhausted "));
}

// Six threads each create 20 distinct names and try "contested" 20 times, 120 tries in all. Only
// the first that succeeds holds the name, since its deployment never stops, so every other try
// gets ALREADY_EXISTS.
TEST_F(EmulatorBurstTest, ConcurrentClientsGetDistinctIdsAndOneWinnerPerName) {
  constexpr int kThreads = 6, kEach = 20;
  std::vector<std::thread> threads;
  // Each thread writes only its own vector, and the vectors are read only after join.
  std::vector<std::vector<std::string>> started(kThreads);
  std::atomic<int> contested_wins{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Operation op;
        grpc::Status status = Create("proj", fmt::format("t{}_d{}", t, i), &op);
        EXPECT_TRUE(status.ok()) << status.error_code() << " " << status.error_message();
        if (status.ok()) started[t].push_back(op.name());
        status = Create("proj", "contested", &op);
        if (status.ok()) {
          ++contested_wins;
        } else {
          EXPECT_EQ(status.error_code(), StatusCode::ALREADY_EXISTS) << status.error_message();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> operations;
  for (const auto& per_thread : started) operations.insert(per_thread.begin(), per_thread.end());
  // 120 distinct operation names show that no two creates got the same operation.
  EXPECT_EQ(operations.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(contested_wins, 1);

  dep::ListDeploymentsRequest request;
  request.set_project_name("proj");
  request.set_page_size(50);
  std::set<std::string> listed;
  do {
    dep::ListDeploymentsResponse page;
    ASSERT_TRUE(List(request, &page).ok());
    for (const auto& d : page.deployments()) listed.insert(d.id());
    request.set_page_token(page.next_page_token());
  } while (!request.page_token().empty());
  // 120 distinct names plus the one contested winner give 121 distinct ids.
  EXPECT_EQ(listed.size(), static_cast<size_t>(kThreads * kEach + 1));
}

TEST_F(EmulatorTest, DaemonReportsHealthAndProjectAndShutsDownAfterAnswering) {
  daemon::HealthCheckResponse health;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(daemon_->HealthCheck(&context, {}, &health).ok());
  }
  EXPECT_EQ(health.status(), daemon::RUNNING);
  daemon::ProjectInfoResponse info;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(daemon_->GetProjectInfo(&context, {}, &info).ok());
  }
  EXPECT_EQ(info.project_file_path(), "/projects/demo/gridara.json");

  // Wait blocks until the emulator has stopped, so it runs on its own thread while this thread
  // makes the Shutdown call.
  std::thread waiter([&] { emulator_->Wait(); });
  daemon::ShutdownResponse bye;
  {
    grpc::ClientContext context;
    // Shutdown answers OK before the emulator stops serving.
    EXPECT_TRUE(daemon_->Shutdown(&context, {}, &bye).ok());
  }
  waiter.join();
  grpc::ClientContext context;
  // Once Wait has returned, nothing listens on the endpoint. The 2 s deadline keeps this call from
  // waiting long for a connection that cannot succeed.
  context.set_deadline(std::chrono::system_clock::now() + seconds(2));
  EXPECT_EQ(daemon_->HealthCheck(&context, {}, &health).error_code(), StatusCode::UNAVAILABLE);
}

// One line per call: the method's full path, the status code's name, and the duration with a unit.
// A failed call is logged too.
TEST_F(EmulatorTest, LogsOneLinePerCallWithMethodStatusAndDuration) {
  daemon::HealthCheckResponse health;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(daemon_->HealthCheck(&context, {}, &health).ok());
  }
  GetOperationRequest request;
  request.set_name("operations/404");
  Operation op;
  grpc::ClientContext context;
  ASSERT_FALSE(operations_->GetOperation(&context, request, &op).ok());

  const std::string log = StopAndReadLog();
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Exactly two lines, so the emulator writes nothing else to the log, not even at start or stop.
  ASSERT_EQ(lines.size(), 2u) << log;
  // The duration is a decimal number followed by one of ns, µs, ms or s, for example "1.234ms".
  const std::string duration = R"([0-9.]+(ns|µs|ms|s))";
  EXPECT_TRUE(
      RE2::FullMatch(lines[0], "/corvane.gridd.daemon.DaemonService/HealthCheck OK " + duration))
      << lines[0];
  EXPECT_TRUE(
      RE2::FullMatch(lines[1], "/google.longrunning.Operations/GetOperation NotFound " + duration))
      << lines[1];
}

TEST_F(EmulatorTest, StartFailsOnAnAddressInUse) {
  // Default options except the port, so only the port in use can make this start fail.
  Options options;
  const std::string endpoint = emulator_->endpoint();
  options.port = std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
  const Result<std::unique_ptr<Emulator>> second = Emulator::Start(options, io_);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().text(), "cannot listen on " + endpoint + ": Address already in use");
}

TEST_F(EmulatorTest, AnswersQuoteAtMostAShortPrefixOfWhatTheClientSent) {
  const std::string huge(100 * 1024, 'x');
  // Quotes of client input stop at 64 characters followed by "…", whatever the length sent (100
  // KiB here).
  const std::string quoted = std::string(64, 'x') + "…";
  // 70 two-byte characters: the cut falls between characters, never inside one.
  std::string accents;
  // Each é is two bytes in UTF-8. 70 of them (140 bytes) are quoted as 64 é and "…", so the count
  // is in characters and not in bytes.
  for (int i = 0; i < 70; ++i) accents += "é";
  std::string accents_quoted;
  for (int i = 0; i < 64; ++i) accents_quoted += "é";
  accents_quoted += "…";

  auto list = [&](const std::string& token) {
    dep::ListDeploymentsRequest request;
    request.set_project_name("proj");
    request.set_page_token(token);
    dep::ListDeploymentsResponse page;
    return List(request, &page);
  };
  auto create = [&](const std::string& name) {
    Operation op;
    return Create("proj", name, &op);
  };
  auto update_mask = [&](const std::string& path) {
    dep::UpdateDeploymentRequest request;
    request.mutable_deployment()->set_project_name("proj");
    request.mutable_deployment()->set_name("any_name");
    request.mutable_update_mask()->add_paths(path);
    dep::UpdateDeploymentResponse response;
    grpc::ClientContext context;
    return deployments_->UpdateDeployment(&context, request, &response);
  };
  struct Case {
    grpc::Status status;
    std::string want;
  };
  const Case cases[] = {
      {GetStatus("proj", huge), "deployment \"" + quoted + "\" not found"},
      {GetStatus("proj", accents), "deployment \"" + accents_quoted + "\" not found"},
      {GetStatus("proj", std::string(64, 'y')),
       "deployment \"" + std::string(64, 'y') + "\" not found"},
      {list(huge), "invalid page token \"" + quoted + "\": it was not made for this query"},
      {GetOperationStatus(huge), "operation \"" + quoted + "\" not found"},
      {create(huge), "invalid field Deployment.Name: value '" + quoted +
                         "' must be a string conforming to regex \"^[a-z0-9_]{3,32}$\""},
      {update_mask(huge), "update mask names no field of Deployment: \"" + quoted + "\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.error_message(), c.want);
    EXPECT_NE(c.status.error_code(), StatusCode::OK);
  }
}

// Tags are checked against one rule both in SetDeploymentTags and in a create, and a refused
// SetDeploymentTags stores no tag.
TEST_F(EmulatorTest, SetDeploymentTagsRefusesTheTagsThatCreateRefuses) {
  dep::Deployment d = CreateRunning("proj", "tagged", R"(tag: "kept_tag")");
  const std::string rule = R"( must be a string conforming to regex "^[a-zA-Z0-9_]{3,32}$")";
  struct Case {
    std::string tag;
    std::string quoted;
  };
  // Tab and newline are quoted as they are, with no escaping. Lengths 1 and 33 fall outside the 3
  // to 32 the rule allows.
  const Case cases[] = {
      {"x", "x"},
      {"bad\ttag", "bad\ttag"},
      {"new\nline", "new\nline"},
      {std::string(33, 'a'), std::string(33, 'a')},
      {std::string(100 * 1024, 't'), std::string(64, 't') + "…"},
  };
  for (const Case& c : cases) {
    dep::SetDeploymentTagsRequest request;
    request.set_deployment_id(std::stoll(d.id()));
    // good_tag comes first, so a valid tag in the same request does not get a bad one accepted.
    request.add_tags("good_tag");
    request.add_tags(c.tag);
    dep::SetDeploymentTagsResponse response;
    grpc::ClientContext context;
    grpc::Status set = deployments_->SetDeploymentTags(&context, request, &response);
    EXPECT_EQ(set.error_code(), StatusCode::INVALID_ARGUMENT) << c.quoted;
    // The field is named "Tags" for SetDeploymentTags and "Deployment.Tag" for a create, after
    // each request's own field.
    EXPECT_EQ(set.error_message(), "invalid field Tags: value '" + c.quoted + "'" + rule);

    dep::CreateDeploymentRequest create;
    create.mutable_deployment()->set_project_name("proj");
    create.mutable_deployment()->set_name("other_name");
    create.mutable_deployment()->add_tag(c.tag);
    Operation op;
    grpc::ClientContext create_context;
    grpc::Status created = deployments_->CreateDeployment(&create_context, create, &op);
    EXPECT_EQ(created.error_code(), StatusCode::INVALID_ARGUMENT) << c.quoted;
    EXPECT_EQ(created.error_message(),
              "invalid field Deployment.Tag: value '" + c.quoted + "'" + rule);
  }
  // Nothing was stored.
  EXPECT_THAT(Get("proj", d.id()).tag(), ::testing::ElementsAre("kept_tag"));
}

// Every method the emulator serves, as the request log names it.
const char* const kServedPaths[] = {
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/ListDeployments",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/GetDeployment",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/GetRunningDeploymentByName",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/CreateDeployment",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/DeleteDeployment",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/UpdateDeployment",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/StopDeployment",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/SetDeploymentWorkerFlags",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/SetDeploymentTags",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/SetDeploymentWorkerCapacities",
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/SetDeploymentWorkerRateLimits",
    "/corvane.gridd.daemon.DaemonService/Shutdown",
    "/corvane.gridd.daemon.DaemonService/HealthCheck",
    "/corvane.gridd.daemon.DaemonService/GetProjectInfo",
    "/google.longrunning.Operations/GetOperation",
};

// Calls a method by its path with an empty request.
grpc::Status CallEmpty(grpc::GenericStub& stub, const std::string& path) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + seconds(10));
  grpc::Slice empty;
  // An empty message decodes as any request type with all fields at their defaults.
  grpc::ByteBuffer request(&empty, 1);  // an empty message, which every request type decodes
  grpc::ByteBuffer response;
  std::promise<grpc::Status> done;
  // UnaryCall is asynchronous. The callback hands the status to the promise, and the get below
  // blocks until it has, so done outlives the callback.
  stub.UnaryCall(&context, path, grpc::StubOptions(), &request, &response,
                 [&done](grpc::Status status) { done.set_value(std::move(status)); });
  return done.get_future().get();
}

class EmulatorFaultTest : public EmulatorTest {
 protected:
  // Each test fills options_.failures, latencies or operation_failure first and then calls Start.
  // The base SetUp overwrites port, operation_delay and project_file, so those cannot be set this
  // way.
  void SetUp() override {}  // each test sets its options first

  void Start() {
    EmulatorTest::SetUp();
    stub_ = std::make_unique<grpc::GenericStub>(
        grpc::CreateChannel(emulator_->endpoint(), grpc::InsecureChannelCredentials()));
  }

  std::unique_ptr<grpc::GenericStub> stub_;
};

TEST_F(EmulatorFaultTest, EveryServedMethodAnswersItsInjectedFailureAsManyTimesAsAsked) {
  for (const char* path : kServedPaths) {
    const std::string method = std::string(path).substr(std::string(path).rfind('/') + 1);
    // Each method fails once with DATA_LOSS and a text that names the method, for example "lost
    // GetOperation".
    options_.failures[method] = {{{static_cast<int>(StatusCode::DATA_LOSS), "lost " + method}, 1}};
  }
  Start();
  for (const char* path : kServedPaths) {
    const std::string method = std::string(path).substr(std::string(path).rfind('/') + 1);
    const grpc::Status first = CallEmpty(*stub_, path);
    EXPECT_EQ(first.error_code(), StatusCode::DATA_LOSS) << path;
    EXPECT_EQ(first.error_message(), "lost " + method);
    // Then the method is served as usual (whatever that answers to an empty request).
    if (method != "Shutdown") {
      EXPECT_NE(CallEmpty(*stub_, path).error_code(), StatusCode::DATA_LOSS) << path;
    }
  }
}

TEST_F(EmulatorFaultTest, AMethodsFailuresApplyInTurnAndOnlyToIt) {
  // Failures apply in list order, each for its count. GetOperation fails twice with UNAVAILABLE
  // and once with INTERNAL, and is then served normally; an empty name answers NotFound.
  options_.failures["GetOperation"] = {
      {{static_cast<int>(StatusCode::UNAVAILABLE), "down"}, 2},
      {{static_cast<int>(StatusCode::INTERNAL), "broken"}, 1},
  };
  // A count of 0 makes the failure apply to every call.
  options_.failures["HealthCheck"] = {{{static_cast<int>(StatusCode::UNAVAILABLE), "sick"}, 0}};
  Start();
  const std::string get_operation = "/google.longrunning.Operations/GetOperation";
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    const grpc::Status status = CallEmpty(*stub_, get_operation);
    seen.push_back(GrpcCodeName(status.error_code()) + " " + status.error_message());
  }
  EXPECT_THAT(seen, ::testing::ElementsAre("Unavailable down", "Unavailable down",
                                           "Internal broken", "NotFound operation \"\" not found"));
  for (int i = 0; i < 3; ++i) {  // without a count: every time
    EXPECT_EQ(CallEmpty(*stub_, "/corvane.gridd.daemon.DaemonService/HealthCheck").error_code(),
              StatusCode::UNAVAILABLE);
  }
  // A method with no injected failure is served as usual.
  EXPECT_TRUE(CallEmpty(*stub_, "/corvane.gridd.daemon.DaemonService/GetProjectInfo").ok());
}

TEST_F(EmulatorFaultTest, LatencyHoldsBackTheAnswerButNotTheStop) {
  // A latency delays the answer of every call to that method by the set time.
  options_.latencies["HealthCheck"] = std::chrono::milliseconds(300);
  options_.latencies["GetProjectInfo"] = std::chrono::hours(1);
  Start();
  const std::string health = "/corvane.gridd.daemon.DaemonService/HealthCheck";
  {
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(50));
    daemon::HealthCheckResponse response;
    // The 50 ms deadline ends before the 300 ms latency, so the client sees DEADLINE_EXCEEDED.
    EXPECT_EQ(daemon_->HealthCheck(&context, {}, &response).error_code(),
              StatusCode::DEADLINE_EXCEEDED);
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(CallEmpty(*stub_, health).ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

  // A call held back for an hour does not keep the emulator from stopping.
  std::future<grpc::Status> held = std::async(std::launch::async, [&] {
    return CallEmpty(*stub_, "/corvane.gridd.daemon.DaemonService/GetProjectInfo");
  });
  // Waits until one call is being held back, so that the stop below really interrupts a held call.
  EXPECT_TRUE(emulator_->WaitUntilHolding(1, std::chrono::seconds(30)));
  // The held call has not been answered yet; the hour-long latency is still holding it.
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  emulator_.reset();
  EXPECT_TRUE(held.get().ok());  // answered as soon as the stop cut the wait short
}

TEST_F(EmulatorFaultTest, OperationFailureEndsCreateAndDeleteAndLeavesTheDeploymentInError) {
  // Every create and delete operation ends with this status instead of a response.
  options_.operation_failure = InjectedStatus{9, "quota exceeded"};
  Start();
  Operation create;
  ASSERT_TRUE(Create("proj", "doomed", &create).ok());
  Operation created = WaitDone(create.name());
  // The whole operation is compared, so it carries an error and no response field next to it.
  EXPECT_EQ(created.ShortDebugString(),
            "name: \"" + create.name() + "\" metadata { " + created.metadata().ShortDebugString() +
                " } done: true error { code: 9 message: \"quota exceeded\" }");
  EXPECT_EQ(Get("proj", "1").status(), dep::Deployment::ERROR);

  dep::DeleteDeploymentRequest request;
  request.set_id("1");
  Operation remove;
  {
    grpc::ClientContext context;
    ASSERT_TRUE(deployments_->DeleteDeployment(&context, request, &remove).ok());
  }
  // The delete fails with the same status, and the deployment stays in ERROR and is not stopped.
  EXPECT_EQ(WaitDone(remove.name()).error().message(), "quota exceeded");
  EXPECT_EQ(Get("proj", "1").status(), dep::Deployment::ERROR);
}

class EmulatorStateFileTest : public EmulatorSlowOperationTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so the first emulator already uses the state file.
    options_.state_file = state_file_;
    EmulatorSlowOperationTest::SetUp();
  }
  // TearDown runs before the members are destroyed, so the emulator has stopped before dir_
  // removes the directory it writes to.
  void TearDown() override { emulator_.reset(); }  // before the directory goes

  // Starts an emulator with options_, giving the error it fails with.
  std::string StartFails() {
    emulator_.reset();
    Result<std::unique_ptr<Emulator>> started = Emulator::Start(options_, io_);
    // A start that succeeds returns "started". That emulator is destroyed when started goes out of
    // scope, so it does not keep running.
    return started.ok() ? "started" : started.error().text();
  }

  testing::TempDir dir_;
  // dir_ is declared before state_file_, so it exists when state_file_ is initialized from its
  // path.
  std::string state_file_ = dir_.path() + "/state.json";
};

TEST_F(EmulatorStateFileTest, AnotherRunContinuesWhereTheLastChangeLeftOff) {
  dep::Deployment kept = CreateRunning("proj", "kept", R"(tag: "old_tag")");
  dep::Deployment stopped = CreateRunning("proj", "stopped");
  {
    dep::StopDeploymentRequest stop;
    stop.set_project_name("proj");
    stop.set_id(stopped.id());
    dep::StopDeploymentResponse response;
    grpc::ClientContext context;
    ASSERT_TRUE(deployments_->StopDeployment(&context, stop, &response).ok());
    dep::SetDeploymentTagsRequest tags;
    tags.set_deployment_id(std::stoll(kept.id()));
    tags.add_tags("new_tag");
    dep::SetDeploymentTagsResponse set;
    grpc::ClientContext context2;
    ASSERT_TRUE(deployments_->SetDeploymentTags(&context2, tags, &set).ok());
  }
  // With the 1 s delay of EmulatorSlowOperationTest, this deployment is still STARTING when
  // Restart stops the emulator.
  Operation pending;  // still starting when the emulator stops
  ASSERT_TRUE(Create("proj", "pending", &pending).ok());
  const std::string before = Get("proj", kept.id()).ShortDebugString() + "\n" +
                             Get("proj", stopped.id()).ShortDebugString();

  // Restart reads the state file written by the run before it. Both deployments must come back
  // unchanged, including the tag set after the create.
  Restart();
  EXPECT_EQ(Get("proj", kept.id()).ShortDebugString() + "\n" +
                Get("proj", stopped.id()).ShortDebugString(),
            before);
  EXPECT_THAT(Get("proj", kept.id()).tag(), ::testing::ElementsAre("new_tag"));
  // The operation left running finishes in the new run.
  dep::Deployment started;
  ASSERT_TRUE(WaitDone(pending.name()).response().UnpackTo(&started));
  EXPECT_EQ(started.status(), dep::Deployment::RUNNING);
  EXPECT_EQ(started.name(), "pending");
  // Names and ids go on from the last ones given out; a name taken stays taken.
  Operation next;
  EXPECT_EQ(Create("proj", "kept", &next).error_code(), StatusCode::ALREADY_EXISTS);
  ASSERT_TRUE(Create("proj", "next_one", &next).ok());
  // substr(11) skips "operations/". If pending was operations/3, the next create must get
  // operations/4.
  EXPECT_EQ(next.name(), "operations/" + std::to_string(std::stoi(pending.name().substr(11)) + 1));
  // Ids 1 to 3 went to kept, stopped and pending, so the next id is 4.
  EXPECT_EQ(Get("proj", "4").name(), "next_one");
}

TEST_F(EmulatorStateFileTest, AFileThatHoldsNoStateIsRefusedAndLeftAsItIs) {
  // The running emulator is stopped first, so each case's start is alone with the file.
  emulator_.reset();
  struct Case {
    std::string content;
    std::string reason;
  };
  // Each case starts with the same text and ends with "); it is left as it is". Only the reason in
  // the middle differs: the file is not JSON, has the wrong format, holds no full state, holds a
  // bad deployment, a name taken twice, an id never given out, or an operation with no deployment.
  const Case cases[] = {
      {"", "it is not JSON"},
      {"{\"deployments\": [", "it is not JSON"},
      {"[1, 2]", "it is not a state of format 1"},
      {R"({"format": 2})", "it is not a state of format 1"},
      {R"({"format": 1, "lastDeploymentId": 1})", "it does not hold a state: "},
      {R"({"format": 1, "lastDeploymentId": 1, "deployments": [{"id": "1", "bogus": 3}],
           "lastOperationNumber": 0, "operations": [], "pending": {}})",
       "a deployment: "},
      {R"({"format": 1, "lastDeploymentId": 2, "deployments": [
             {"id": "1", "projectName": "p", "name": "n", "status": "RUNNING"},
             {"id": "2", "projectName": "p", "name": "n", "status": "STARTING"}],
           "lastOperationNumber": 0, "operations": [], "pending": {}})",
       "project \"p\" has two deployments named \"n\" that are not stopped (ids 1 and 2)"},
      {R"({"format": 1, "lastDeploymentId": 1, "deployments": [{"id": "5"}],
           "lastOperationNumber": 0, "operations": [], "pending": {}})",
       "a deployment has the id \"5\", which was never given out (the last id given out is 1)"},
      {R"({"format": 1, "lastDeploymentId": 0, "deployments": [],
           "lastOperationNumber": 1, "operations": [{"name": "operations/1"}], "pending": {}})",
       "operation \"operations/1\" is not done but works on no deployment"},
  };
  for (const Case& c : cases) {
    // Binary and trunc write the content exactly. The temporary stream is closed at the end of
    // this statement, before StartFails reads the file.
    std::ofstream(state_file_, std::ios::binary | std::ios::trunc) << c.content;
    const std::string error = StartFails();
    EXPECT_THAT(error,
                ::testing::StartsWith("the state file " + state_file_ +
                                      " does not hold a state of nimbo-emulator (" + c.reason))
        << c.content;
    EXPECT_THAT(error, ::testing::EndsWith("); it is left as it is"));
    // A refused file is left byte for byte as it was.
    EXPECT_EQ(testing::ReadFileOrFail(state_file_), c.content);
  }

  options_.state_file = dir_.path();
  // A directory as the state file fails at reading, with a text different from a malformed file.
  EXPECT_EQ(StartFails(), "cannot read the state file: read " + dir_.path() + ": is a directory");
  options_.state_file = dir_.path() + "/missing/state.json";
  // When the parent directory is missing, the start fails on opening "<state file>.tmp": the state
  // is first written beside the file under that name.
  EXPECT_EQ(StartFails(), "cannot write the state file: open " + dir_.path() +
                              "/missing/state.json.tmp: no such file or directory");
}

}  // namespace
}  // namespace nimbo::emulator
