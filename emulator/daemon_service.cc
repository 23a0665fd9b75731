/*
 * Serves the daemon's three calls. Each first asks the shared Faults object about the call under
 * its method name, and returns that status unchanged if it is not OK. HealthCheck answers RUNNING,
 * GetProjectInfo returns the stored project file path, and Shutdown calls the stop callback and
 * then returns OK.
 */
#include "emulator/daemon_service.h"

namespace nimbo::emulator {

namespace daemon = corvane::gridd::daemon;

grpc::Status DaemonServiceImpl::Shutdown(grpc::ServerContext* context,
                                         const daemon::ShutdownRequest*,
                                         daemon::ShutdownResponse*) {
  if (grpc::Status injected = faults_.Before(context, "Shutdown"); !injected.ok()) return injected;
  // The callback is called before OK is returned. It must not block, or this reply would never be
  // sent.
  request_stop_();
  return grpc::Status::OK;
}

grpc::Status DaemonServiceImpl::HealthCheck(grpc::ServerContext* context,
                                            const daemon::HealthCheckRequest*,
                                            daemon::HealthCheckResponse* response) {
  if (grpc::Status injected = faults_.Before(context, "HealthCheck"); !injected.ok()) {
    return injected;
  }
  response->set_status(daemon::RUNNING);
  return grpc::Status::OK;
}

grpc::Status DaemonServiceImpl::GetProjectInfo(grpc::ServerContext* context,
                                               const daemon::ProjectInfoRequest*,
                                               daemon::ProjectInfoResponse* response) {
  if (grpc::Status injected = faults_.Before(context, "GetProjectInfo"); !injected.ok()) {
    return injected;
  }
  response->set_project_file_path(project_file_);
  return grpc::Status::OK;
}

}  // namespace nimbo::emulator
