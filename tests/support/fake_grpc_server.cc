/*
 * Runs a gRPC server on a local port that accepts any method. Service makes one self-deleting
 * Reactor per call; it reads one request message, gathers the method, metadata, peer and bytes
 * into a ReceivedCall, and passes the handling to a thread the server owns. There Answer logs the
 * call and runs the handler registered for the method, else the fallback, else returns
 * UNIMPLEMENTED. One mutex guards the handlers, the call log and the thread list; the destructor
 * shuts the server down before joining the threads.
 */
#include "support/fake_grpc_server.h"

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <gtest/gtest.h>

#include "client/connection.h"

namespace nimbo::testing {

// Serves every method as unary: reads one request, answers through FakeGrpcServer::Answer.
class FakeGrpcServer::Service : public grpc::CallbackGenericService {
 public:
  explicit Service(FakeGrpcServer* server) : server_(server) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    // Each reactor owns itself and is deleted in OnDone.
    return new Reactor(ctx, server_);
  }

 private:
  class Reactor : public grpc::ServerGenericBidiReactor {
   public:
    Reactor(grpc::GenericCallbackServerContext* ctx, FakeGrpcServer* server)
        : ctx_(ctx), server_(server) {
      // Only one message is read; later ones are ignored.
      StartRead(&request_);
    }

    void OnReadDone(bool ok) override {
      if (!ok) {
        // Reached when the stream ends or is cancelled before any message arrives.
        Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request message"));
        return;
      }
      ReceivedCall call;
      call.method = ctx_->method();
      for (const auto& [key, value] : ctx_->client_metadata()) {
        call.metadata.emplace(std::string(key.data(), key.size()),
                              std::string(value.data(), value.size()));
      }
      call.peer = ctx_->peer();
      std::vector<grpc::Slice> slices;
      // If the buffer cannot be dumped the request stays empty.
      if (request_.Dump(&slices).ok()) {
        for (const grpc::Slice& s : slices) {
          call.request.append(reinterpret_cast<const char*>(s.begin()), s.size());
        }
      }
      // The handler may block: it runs on a thread of its own, not on gRPC's.
      server_->RunOnOwnThread([this, call = std::move(call)]() mutable {
        std::string response;
        grpc::Status status = server_->Answer(std::move(call), &response);
        if (!status.ok()) {
          Finish(status);
          return;
        }
        grpc::Slice slice(response);
        response_ = grpc::ByteBuffer(&slice, 1);
        StartWriteAndFinish(&response_, grpc::WriteOptions(), grpc::Status::OK);
      });
    }

    void OnDone() override { delete this; }

   private:
    grpc::GenericCallbackServerContext* ctx_;
    FakeGrpcServer* server_;
    grpc::ByteBuffer request_;
    grpc::ByteBuffer response_;
  };

  FakeGrpcServer* server_;
};

FakeGrpcServer::FakeGrpcServer(Transport transport, const TestCertificates& certs)
    : transport_(transport), service_(std::make_unique<Service>(this)) {
  std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
  if (transport == Transport::kTls) {
    // The process's TLS channels and servers share the suite list read first: the tool's.
    client::UseTlsPolicyCipherSuites();
    grpc::SslServerCredentialsOptions options;
    options.pem_key_cert_pairs.push_back({certs.server_key_pem(), certs.server_cert_pem()});
    credentials = grpc::SslServerCredentials(options);
  }
  grpc::ServerBuilder builder;
  // Port 0 lets the system choose; BuildAndStart writes the chosen port into port_.
  builder.AddListeningPort("127.0.0.1:0", credentials, &port_);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
  if (server_ == nullptr || port_ == 0) ADD_FAILURE() << "fake gRPC server cannot start";
}

FakeGrpcServer::~FakeGrpcServer() {
  // Shutting down waits for every call to finish, so for every handler to return; no call
  // starts a thread after that.
  if (server_ != nullptr) server_->Shutdown(std::chrono::system_clock::now());
  for (std::thread& thread : threads_) thread.join();
}

std::string FakeGrpcServer::target() const {
  const char* host = transport_ == Transport::kTls ? "localhost" : "127.0.0.1";
  return std::string(host) + ":" + std::to_string(port_);
}

void FakeGrpcServer::Handle(const std::string& method, CallHandler handler) {
  std::lock_guard lock(mu_);
  // A second handler for the same method replaces the first.
  handlers_[method] = std::move(handler);
}

void FakeGrpcServer::HandleOthers(CallHandler handler) {
  std::lock_guard lock(mu_);
  others_ = std::move(handler);
}

// A ready-made handler that answers any call with an empty message and OK.
grpc::Status FakeGrpcServer::AnswerEmpty(const ReceivedCall&, std::string* response) {
  response->clear();
  return grpc::Status::OK;
}

void FakeGrpcServer::RunOnOwnThread(std::function<void()> work) {
  std::lock_guard lock(mu_);
  // The thread starts at once and is kept so the destructor can join it.
  threads_.emplace_back(std::move(work));
}

std::vector<ReceivedCall> FakeGrpcServer::calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

grpc::Status FakeGrpcServer::Answer(ReceivedCall call, std::string* response) {
  CallHandler handler;
  {
    std::lock_guard lock(mu_);
    // The call is logged before dispatch, so unknown methods appear in calls() as well.
    calls_.push_back(call);
    auto it = handlers_.find(call.method);
    // The handler is copied under the lock and run outside it, so it may block or call Handle or
    // calls() without deadlock. After Handle("/pkg.Svc/Get", h), that method runs h, others run
    // the fallback, and with no fallback they get UNIMPLEMENTED.
    handler = it != handlers_.end() ? it->second : others_;
  }
  if (!handler) {
    return grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + call.method);
  }
  return handler(call, response);
}

}  // namespace nimbo::testing
