// One unary gRPC call carrying a message of several megabytes over loopback, with nothing of
// nimbo in it: the echo service of loopback_burst. It shows that a message of several megabytes
// sent by a gRPC end that runs under Wine breaks the stream before any size limit is seen, as
// the size-limit tests of the operation poller and of the emulator meet under Wine.
//
//   big_message CASE BYTES             server and client in this process
//   big_message CASE BYTES serve PORT  the server only (PORT 0: a free one), until its standard
//                                      input ends; prints "listening on <port>"
//   big_message CASE BYTES call PORT   the client only
//
// CASE is one of
//   answer       the client asks for an answer of BYTES bytes; its receive limit is gRPC's
//                default (4 MiB), so above it the call must end in RESOURCE_EXHAUSTED
//                "Received message larger than max"
//   request      the client sends BYTES bytes; the server's receive limit is the default, so
//                above it the server must answer RESOURCE_EXHAUSTED
//   request-64m  the client sends BYTES bytes to a server that accepts up to 64 MiB, which
//                answers with the number of bytes it received
// Both ends of a two-process run must be given the same CASE. The client prints
// "code <n>: <message>" and exits 0 when the call ended as the case expects (above 4 MiB:
// RESOURCE_EXHAUSTED for answer and request, OK with the right count for request-64m; at or
// below it: OK with the right answer), 1 otherwise.
//
// Figures, Wine 8.0 on Debian 12 (x86_64, 2 cores), gRPC 1.51 built with mingw-w64 and for
// Linux, BYTES 5242880 (5 MiB, as in the tests that skip), 5 runs of each:
//
//   case         server  client   code 8 RESOURCE_EXHAUSTED    broken stream
//                                 (or 0 OK for request-64m)
//   answer       Linux   Linux    5                            0
//   answer       Wine    Linux    1                            4  code 2 "Stream removed"
//   answer       Linux   Wine     5                            0
//   answer       Wine    Wine     0                            5  code 2 "Stream removed"
//   answer       one Wine process 0                            5  code 2 "Stream removed"
//   request      Linux   Linux    5                            0
//   request      Wine    Linux    5                            0
//   request      Linux   Wine     1                            4  code 14 "Failed parsing HTTP/2"
//   request      Wine    Wine     0                            5  code 14 "Failed parsing HTTP/2"
//   request      one Wine process 0                            5  code 14 "Failed parsing HTTP/2"
//   request-64m  Linux   Linux    5 (OK)                       0
//   request-64m  Wine    Linux    5 (OK)                       0
//   request-64m  Linux   Wine     1 (OK)                       4  code 14 "Failed parsing HTTP/2"
//   request-64m  Wine    Wine     0                            5  code 14 "Failed parsing HTTP/2"
//   request-64m  one Wine process 0                            5  code 14 "Failed parsing HTTP/2"
//
// So the stream breaks whenever the end that sends the big message runs under Wine, whatever
// the peer; the receive limits play no part (request-64m breaks the same way, and in one Wine
// process an answer and a request of 4194000 bytes, under the limits, each hung until the 60 s
// deadline in the one run made, while 2 MiB passed). `strace -f -e trace=sendmsg -v` on `wine
// big_message.exe request 5242880` shows why: the write carrying most of the message, one sendmsg
// of 4194658 bytes in 34 pieces, puts only 3919872 bytes on the socket (what its send buffer took
// at that moment), the WSASend behind it still succeeds (WINEDEBUG=+winsock: status 0), and gRPC's
// next write carries the rest of the message; the 274786 bytes in between are never sent, so the
// receiver reads the next frame header from the middle of the data. Whether the send buffer has
// room for the whole write depends on how fast the receiver reads, hence the odd run that passes
// against a Linux peer.
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "echo.grpc.pb.h"
#include "echo_endpoint.h"

namespace {

constexpr size_t kDefaultLimit = 4 << 20;

// "give N" asks for an answer of N bytes; anything else is answered with its own length.
class SizedEchoService final : public loopback_burst::Echo::Service {
  grpc::Status Say(grpc::ServerContext*, const loopback_burst::Text* in,
                   loopback_burst::Text* out) override {
    const std::string& value = in->value();
    if (value.rfind("give ", 0) == 0) {
      out->set_value(std::string(std::strtoul(value.c_str() + 5, nullptr, 10), 'x'));
    } else {
      out->set_value(std::to_string(value.size()));
    }
    return grpc::Status::OK;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string kase = argc > 2 ? argv[1] : "";
  if (kase != "answer" && kase != "request" && kase != "request-64m") {
    std::fprintf(stderr, "usage: %s answer|request|request-64m BYTES [serve PORT | call PORT]\n",
                 argv[0]);
    return 2;
  }
  const size_t bytes = std::strtoul(argv[2], nullptr, 10);
  const std::string mode = argc > 3 ? argv[3] : "";
  int port = argc > 4 ? std::atoi(argv[4]) : 0;

  SizedEchoService service;
  const std::unique_ptr<grpc::Server> server =
      echo_endpoint::Start(service, mode, port, kase == "request-64m" ? 64 << 20 : 0);
  if (echo_endpoint::ServedUntilInputEnds(server.get(), mode)) return 0;

  auto stub = loopback_burst::Echo::NewStub(
      grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()));
  loopback_burst::Text in, out;
  if (kase == "answer") {
    in.set_value("give " + std::to_string(bytes));
  } else {
    in.set_value(std::string(bytes, 'x'));
  }
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
  const grpc::Status status = stub->Say(&context, in, &out);
  std::printf("code %d: %s\n", status.error_code(), status.error_message().c_str());

  bool expected;
  if (kase == "request-64m" || bytes <= kDefaultLimit) {
    const std::string want = kase == "answer" ? std::string(bytes, 'x') : std::to_string(bytes);
    expected = status.ok() && out.value() == want;
  } else {
    expected = status.error_code() == grpc::StatusCode::RESOURCE_EXHAUSTED;
  }
  if (server) server->Shutdown();
  return expected ? 0 : 1;
}
