#pragma once

#include <grpcpp/support/server_interceptor.h>

#include "emulator/line_writer.h"

namespace nimbo::emulator {

// Makes interceptors that log one line per call when the call's status is sent: the full
// method name, the status code's canonical name and the time the call took, e.g.
// "/google.longrunning.Operations/GetOperation OK 85.2µs". The lines go through `log`, so a
// slow standard error never holds up a call.
class RequestLogFactory final : public grpc::experimental::ServerInterceptorFactoryInterface {
 public:
  explicit RequestLogFactory(LineWriter& log) : log_(log) {}

  grpc::experimental::Interceptor* CreateServerInterceptor(
      grpc::experimental::ServerRpcInfo* info) override;

 private:
  LineWriter& log_;
};

}  // namespace nimbo::emulator
