#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/server.h>
#include <grpcpp/support/status.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_certificates.h"

namespace nimbo::testing {

// What the server saw of one call.
struct ReceivedCall {
  std::string method;                                // "/package.Service/Method"
  std::multimap<std::string, std::string> metadata;  // client metadata, e.g. "user-agent"
  std::string peer;                                  // "ipv4:127.0.0.1:<client port>"
  std::string request;                               // the serialized request message
};

// Answers one call: a status, and when it is OK the serialized response in *response.
using CallHandler = std::function<grpc::Status(const ReceivedCall& call, std::string* response)>;

// An in-process gRPC server on 127.0.0.1 that serves any method through generic handlers and
// records every call, so tests can fake any service without its generated code. Calls of
// methods without a handler fail with Unimplemented.
class FakeGrpcServer {
 public:
  enum class Transport { kPlaintext, kTls };

  // kTls serves the server certificate of `certs`.
  explicit FakeGrpcServer(Transport transport = Transport::kPlaintext,
                          const TestCertificates& certs = TestCertificates::Trusted());
  ~FakeGrpcServer();
  FakeGrpcServer(const FakeGrpcServer&) = delete;
  FakeGrpcServer& operator=(const FakeGrpcServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:<port>" in plaintext; "localhost:<port>", the certificate's name, with TLS.
  std::string target() const;

  void Handle(const std::string& method, CallHandler handler);

  // A handler over typed messages (any protobuf message types).
  template <typename Request, typename Response>
  void HandleUnary(const std::string& method,
                   std::function<grpc::Status(const Request&, Response*)> handler) {
    Handle(method, [handler](const ReceivedCall& call, std::string* out) {
      Request request;
      if (!request.ParseFromString(call.request)) {
        return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "unparsable request");
      }
      Response response;
      grpc::Status status = handler(request, &response);
      if (status.ok()) response.SerializeToString(out);
      return status;
    });
  }

  std::vector<ReceivedCall> calls() const;

 private:
  class Service;
  friend class Service;
  grpc::Status Answer(ReceivedCall call, std::string* response);

  Transport transport_;
  mutable std::mutex mu_;
  std::map<std::string, CallHandler> handlers_;
  std::vector<ReceivedCall> calls_;
  std::unique_ptr<grpc::CallbackGenericService> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

}  // namespace nimbo::testing
