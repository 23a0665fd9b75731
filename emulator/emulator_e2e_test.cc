// The emulator program as a process: start-up line, stopping, and refusals before serving.
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "e2e/emulator_process.h"
#include "e2e/process.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"
#include "support/interrupts.h"

namespace nimbo::testing {
namespace {

namespace daemon = corvane::gridd::daemon;

std::unique_ptr<daemon::DaemonService::Stub> DaemonAt(const std::string& endpoint) {
  return daemon::DaemonService::NewStub(
      grpc::CreateChannel(endpoint, grpc::InsecureChannelCredentials()));
}

TEST(EmulatorProcessTest, ServesUntilInterruptedAndExitsCleanly) {
  for (int signal : DeliverableInterrupts()) {
    EmulatorProcess emulator;
    daemon::HealthCheckResponse health;
    grpc::ClientContext context;
    ASSERT_TRUE(DaemonAt(emulator.endpoint())->HealthCheck(&context, {}, &health).ok());
    EXPECT_EQ(health.status(), daemon::RUNNING);

    emulator.Interrupt(signal);
    EXPECT_EQ(emulator.Wait(), 0) << "signal " << signal;
    EXPECT_NE(emulator.Log().find("/corvane.gridd.daemon.DaemonService/HealthCheck OK "),
              std::string::npos)
        << emulator.Log();
  }
}

TEST(EmulatorProcessTest, ShutdownAnswersAndEndsTheProcess) {
  EmulatorProcess emulator;
  daemon::ShutdownResponse bye;
  grpc::ClientContext context;
  EXPECT_TRUE(DaemonAt(emulator.endpoint())->Shutdown(&context, {}, &bye).ok());
  EXPECT_EQ(emulator.Wait(), 0);
}

TEST(EmulatorProcessTest, ReportsTheProjectFileAsAnAbsolutePath) {
  EmulatorProcess emulator({"--project-file", "projects/demo.json"});
  daemon::ProjectInfoResponse info;
  grpc::ClientContext context;
  ASSERT_TRUE(DaemonAt(emulator.endpoint())->GetProjectInfo(&context, {}, &info).ok());
  EXPECT_EQ(info.project_file_path(),
            (std::filesystem::current_path() / "projects" / "demo.json").string());
}

TEST(EmulatorProcessTest, RefusesAPortInUseAndBadArguments) {
  EmulatorProcess first;
  ProcessResult taken = RunProcess(EmulatorBinary(), {"--listen", first.endpoint()});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.out, "");
  EXPECT_EQ(taken.err,
            "nimbo-emulator: cannot listen on " + first.endpoint() + ": Address already in use\n");

  ProcessResult bad = RunProcess(EmulatorBinary(), {"--operation-delay", "soon"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
            "nimbo-emulator: --operation-delay: time: invalid duration \"soon\"");
  EXPECT_NE(bad.err.find("Usage: nimbo-emulator"), std::string::npos);
}

}  // namespace
}  // namespace nimbo::testing
