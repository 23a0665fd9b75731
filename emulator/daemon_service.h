#pragma once

#include <functional>
#include <string>

#include "emulator/faults.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"

namespace nimbo::emulator {

// DaemonService: reports RUNNING while it serves and the project file it was started for;
// Shutdown answers first and then has the server stop through `request_stop`. Each call meets
// the faults asked for first.
class DaemonServiceImpl final : public corvane::gridd::daemon::DaemonService::Service {
 public:
  DaemonServiceImpl(std::string project_file, Faults& faults, std::function<void()> request_stop)
      : project_file_(std::move(project_file)),
        faults_(faults),
        request_stop_(std::move(request_stop)) {}

  grpc::Status Shutdown(grpc::ServerContext*, const corvane::gridd::daemon::ShutdownRequest*,
                        corvane::gridd::daemon::ShutdownResponse*) override;
  grpc::Status HealthCheck(grpc::ServerContext*, const corvane::gridd::daemon::HealthCheckRequest*,
                           corvane::gridd::daemon::HealthCheckResponse*) override;
  grpc::Status GetProjectInfo(grpc::ServerContext*,
                              const corvane::gridd::daemon::ProjectInfoRequest*,
                              corvane::gridd::daemon::ProjectInfoResponse*) override;

 private:
  std::string project_file_;
  Faults& faults_;
  // Must not wait for the server to stop: it runs inside a call the server is serving.
  std::function<void()> request_stop_;
};

}  // namespace nimbo::emulator
