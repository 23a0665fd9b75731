/*
 * gRPC asks the factory for one RequestLog per server call. The interceptor notes the time when it
 * is made. At the hook where the status is about to be sent, it writes the method, the status code
 * name and the elapsed time as one line.
 */
#include "emulator/request_log.h"

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "base/grpc_code.h"
#include "text/duration.h"

namespace nimbo::emulator {
namespace {

using grpc::experimental::InterceptionHookPoints;

class RequestLog final : public grpc::experimental::Interceptor {
 public:
  RequestLog(LineWriter& log, std::string method)
      : log_(log), method_(std::move(method)), start_(std::chrono::steady_clock::now()) {}

  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override {
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::PRE_SEND_STATUS)) {
      auto took = std::chrono::steady_clock::now() - start_;
      log_.Write(fmt::format("{} {} {}", method_,
                             GrpcCodeName(methods->GetSendStatus().error_code()),
                             text::FormatDuration(took)));
    }
    // Every hook point must be passed on, or the call stops there.
    methods->Proceed();
  }

 private:
  LineWriter& log_;
  std::string method_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

grpc::experimental::Interceptor* RequestLogFactory::CreateServerInterceptor(
    grpc::experimental::ServerRpcInfo* info) {
  return new RequestLog(log_, info->method());
}

}  // namespace nimbo::emulator
