#pragma once

#include <grpcpp/support/server_interceptor.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

namespace nimbo::emulator {

// Makes interceptors that write one line per call to `out` when the call's status is sent:
// the full method name, the status code's canonical name and the time the call took, e.g.
// "/google.longrunning.Operations/GetOperation OK 85.2µs". Lines of concurrent calls never mix.
class RequestLogFactory final : public grpc::experimental::ServerInterceptorFactoryInterface {
 public:
  explicit RequestLogFactory(std::ostream& out) : out_(out) {}

  grpc::experimental::Interceptor* CreateServerInterceptor(
      grpc::experimental::ServerRpcInfo* info) override;

  // Writes one line under the lock.
  void Write(const std::string& line);

 private:
  std::mutex mu_;
  std::ostream& out_;
};

}  // namespace nimbo::emulator
