// Bursts of unary gRPC calls over loopback, with nothing of nimbo in it: a plain echo service.
// It shows a fault that the emulator's in-process tests met under Wine 8.0 on a loaded machine:
// when both ends run under Wine (in one process or in two), the connection breaks now and then
// ("Stream removed" for the calls in flight, then "Endpoint read failed", "End of TCP stream" or
// "WSA Error" for some that follow), while a Windows end with a Linux peer loses no call.
//
//   loopback_burst THREADS CALLS             server and client in this process
//   loopback_burst THREADS CALLS serve PORT  the server only (PORT 0: a free one), until its
//                                            standard input ends; prints "listening on <port>"
//   loopback_burst THREADS CALLS call PORT   the client only
//
// THREADS threads share one channel and make CALLS calls each; every failed call is printed
// with its status, and the exit status is 1 when any failed.
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "echo.grpc.pb.h"
#include "echo_endpoint.h"

namespace {

class EchoService final : public loopback_burst::Echo::Service {
  grpc::Status Say(grpc::ServerContext*, const loopback_burst::Text* in,
                   loopback_burst::Text* out) override {
    out->set_value(in->value());
    return grpc::Status::OK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s THREADS CALLS [serve PORT | call PORT]\n", argv[0]);
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  const int calls = std::atoi(argv[2]);
  const std::string mode = argc > 3 ? argv[3] : "";
  int port = argc > 4 ? std::atoi(argv[4]) : 0;

  EchoService service;
  const std::unique_ptr<grpc::Server> server = echo_endpoint::Start(service, mode, port);
  if (echo_endpoint::ServedUntilInputEnds(server.get(), mode)) return 0;

  auto stub = loopback_burst::Echo::NewStub(
      grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()));
  std::atomic<int> failed{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < calls; ++i) {
        loopback_burst::Text in, out;
        in.set_value(std::to_string(t) + "/" + std::to_string(i));
        grpc::ClientContext context;
        const grpc::Status status = stub->Say(&context, in, &out);
        if (!status.ok()) {
          ++failed;
          std::printf("call %d/%d failed: code %d: %s\n", t, i, status.error_code(),
                      status.error_message().c_str());
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf("%d calls, %d failed\n", threads * calls, failed.load());
  if (server) server->Shutdown();
  return failed == 0 ? 0 : 1;
}
