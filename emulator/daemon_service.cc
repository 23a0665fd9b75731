#include "emulator/daemon_service.h"

namespace nimbo::emulator {

namespace daemon = corvane::gridd::daemon;

grpc::Status DaemonServiceImpl::Shutdown(grpc::ServerContext*, const daemon::ShutdownRequest*,
                                         daemon::ShutdownResponse*) {
  request_stop_();
  return grpc::Status::OK;
}

grpc::Status DaemonServiceImpl::HealthCheck(grpc::ServerContext*, const daemon::HealthCheckRequest*,
                                            daemon::HealthCheckResponse* response) {
  response->set_status(daemon::RUNNING);
  return grpc::Status::OK;
}

grpc::Status DaemonServiceImpl::GetProjectInfo(grpc::ServerContext*,
                                               const daemon::ProjectInfoRequest*,
                                               daemon::ProjectInfoResponse* response) {
  response->set_project_file_path(project_file_);
  return grpc::Status::OK;
}

}  // namespace nimbo::emulator
