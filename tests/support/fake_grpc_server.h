#pragma once

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/server.h>
#include <grpcpp/support/status.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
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

// A unary method's path with its message types, so that handlers and recorded requests of it
// are typed: UnaryMethod<ListRequest, ListResponse>{"/package.Service/List"}.
template <typename Request, typename Response>
struct UnaryMethod {
  std::string path;
};

// An in-process gRPC server on 127.0.0.1 that serves any method through generic handlers and
// records every call, so tests can fake any service without its generated code. Calls of
// methods without a handler fail with Unimplemented unless HandleOthers says otherwise. Each
// call is answered on a thread of its own, so a handler may block, like one of a synchronous
// server, until the test lets it go on (the server's destruction waits for it).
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
  // Answers the calls of methods without a handler of their own.
  void HandleOthers(CallHandler handler);
  // A handler that answers OK with an empty message: every field at its default.
  static grpc::Status AnswerEmpty(const ReceivedCall& call, std::string* response);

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
  template <typename Request, typename Response>
  void HandleUnary(
      const UnaryMethod<Request, Response>& method,
      std::type_identity_t<std::function<grpc::Status(const Request&, Response*)>> handler) {
    HandleUnary<Request, Response>(method.path, std::move(handler));
  }

  // Every call received, in order of arrival (recorded before its handler runs).
  std::vector<ReceivedCall> calls() const;

  // The requests of the method's calls, parsed, in order of arrival.
  template <typename Request, typename Response>
  std::vector<Request> Requests(const UnaryMethod<Request, Response>& method) const {
    std::vector<Request> requests;
    for (const ReceivedCall& call : calls()) {
      if (call.method != method.path) continue;
      if (!requests.emplace_back().ParseFromString(call.request)) {
        ADD_FAILURE() << "unparsable request of " << method.path;
      }
    }
    return requests;
  }

 private:
  class Service;
  friend class Service;
  grpc::Status Answer(ReceivedCall call, std::string* response);
  void RunOnOwnThread(std::function<void()> work);

  Transport transport_;
  mutable std::mutex mu_;
  std::map<std::string, CallHandler> handlers_;
  CallHandler others_;
  std::vector<std::thread> threads_;
  std::vector<ReceivedCall> calls_;
  std::unique_ptr<grpc::CallbackGenericService> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

}  // namespace nimbo::testing
