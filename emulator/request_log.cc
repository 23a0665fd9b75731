#include "emulator/request_log.h"

#include <fmt/format.h>

#include <string>

#include "base/grpc_code.h"
#include "text/duration.h"

namespace nimbo::emulator {
namespace {

using grpc::experimental::InterceptionHookPoints;

class RequestLog final : public grpc::experimental::Interceptor {
 public:
  RequestLog(RequestLogFactory& factory, std::string method)
      : factory_(factory), method_(std::move(method)), start_(std::chrono::steady_clock::now()) {}

  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override {
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::PRE_SEND_STATUS)) {
      auto took = std::chrono::steady_clock::now() - start_;
      factory_.Write(fmt::format("{} {} {}", method_,
                                 GrpcCodeName(methods->GetSendStatus().error_code()),
                                 text::FormatDuration(took)));
    }
    methods->Proceed();
  }

 private:
  RequestLogFactory& factory_;
  std::string method_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

grpc::experimental::Interceptor* RequestLogFactory::CreateServerInterceptor(
    grpc::experimental::ServerRpcInfo* info) {
  return new RequestLog(*this, info->method());
}

void RequestLogFactory::Write(const std::string& line) {
  std::lock_guard lock(mu_);
  out_ << line << '\n';
  out_.flush();
}

}  // namespace nimbo::emulator
