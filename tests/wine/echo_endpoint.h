#pragma once
// The server side the reproductions share: an echo service on 127.0.0.1 that either serves
// in this process or, in "serve" mode, until standard input ends.
#include <grpcpp/grpcpp.h>

#include <cstdio>
#include <memory>
#include <string>

namespace echo_endpoint {

// Unless `mode` is "call", starts `service` on `port` (0: a free one, written back) and prints
// "listening on <port>"; `max_receive` > 0 raises the receive limit. Returns the server (null in
// "call" mode).
inline std::unique_ptr<grpc::Server> Start(grpc::Service& service, const std::string& mode,
                                           int& port, int max_receive = 0) {
  if (mode == "call") return nullptr;
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(),
                           &port);
  if (max_receive > 0) builder.SetMaxReceiveMessageSize(max_receive);
  builder.RegisterService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  std::printf("listening on %d\n", port);
  std::fflush(stdout);
  return server;
}

// In "serve" mode: serves until standard input ends, then stops; whether it did.
inline bool ServedUntilInputEnds(grpc::Server* server, const std::string& mode) {
  if (mode != "serve") return false;
  while (std::getchar() != EOF) {
  }
  server->Shutdown();
  return true;
}

}  // namespace echo_endpoint
