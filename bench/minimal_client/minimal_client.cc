// One unary call to the local API service and nothing else: the floor for nimbo's one-call
// runs. With --lazy-engine, gRPC's event engine starts on first use, as in nimbo.
// Usage: minimal_client [--lazy-engine] health-check|list <host:port> [project]
#include <grpcpp/grpcpp.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "client/lazy_event_engine.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.grpc.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.grpc.pb.h"

namespace {

namespace deployment = corvane::gridara::deployment::v1alpha1;
namespace daemon = corvane::gridd::daemon;

int Report(const grpc::Status& status, const google::protobuf::Message& response) {
  if (!status.ok()) {
    std::fprintf(stderr, "minimal_client: %s\n", status.error_message().c_str());
    return 1;
  }
  // Prints only the serialized size of the response, not its contents. Exit code 0 means the call
  // succeeded.
  std::printf("%zu bytes\n", response.ByteSizeLong());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The flag is recognized only as the first argument. Shifting argc and argv lets the rest be
  // read at the same indices either way.
  if (argc > 1 && std::strcmp(argv[1], "--lazy-engine") == 0) {
    nimbo::client::StartEventEnginesOnFirstUse();
    --argc;
    ++argv;
  }
  // Exit code 2 means a usage error and 1 a failed call.
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: minimal_client [--lazy-engine] health-check|list <host:port> [project]\n");
    return 2;
  }
  std::shared_ptr<grpc::Channel> channel =
      grpc::CreateChannel(argv[2], grpc::InsecureChannelCredentials());
  grpc::ClientContext context;
  // Any command other than "health-check" runs the list call, not only "list".
  if (std::strcmp(argv[1], "health-check") == 0) {
    daemon::HealthCheckResponse response;
    return Report(daemon::DaemonService::NewStub(channel)->HealthCheck(
                      &context, daemon::HealthCheckRequest(), &response),
                  response);
  }
  deployment::ListDeploymentsRequest request;
  // With no project given, it lists "bench_project", 20 per page.
  request.set_project_name(argc > 3 ? argv[3] : "bench_project");
  request.set_page_size(20);
  deployment::ListDeploymentsResponse response;
  return Report(deployment::DeploymentService::NewStub(channel)->ListDeployments(&context, request,
                                                                                 &response),
                response);
}
