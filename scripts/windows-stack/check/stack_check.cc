// Starts gRPC servers on 127.0.0.1 (plain and TLS) and calls them through the client stack,
// resolving "localhost" through c-ares; also exercises protobuf reflection (JSON), RE2 and
// abseil from the consumer's side. Exit status 0 only when every call answered as expected.
//
// Usage: stack_check CERT.pem KEY.pem   (a self-signed certificate for localhost)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <absl/strings/str_cat.h>
#include <google/protobuf/util/json_util.h>
#include <grpcpp/grpcpp.h>
#include <openssl/crypto.h>
#include <re2/re2.h>

#include "echo.grpc.pb.h"

namespace {

// Count of failed checks; it decides the exit status.
int failures = 0;

void Check(bool ok, const std::string& what) {
  // Every check prints a line, so one run shows all results.
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  if (!ok) ++failures;
}

std::string ReadFile(const char* path) {
  // A file that cannot be opened gives empty text, which the first check reports.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class EchoService final : public stackcheck::Echo::Service {
  grpc::Status Say(grpc::ServerContext*, const stackcheck::Ping* ping,
                   stackcheck::Pong* pong) override {
    // The refusal lets the client check that a non-OK status and its message come back across the
    // wire.
    if (ping->number() < 0) return {grpc::StatusCode::INVALID_ARGUMENT, "negative number"};
    pong->set_text(absl::StrCat(ping->text(), " back"));
    pong->set_number(ping->number() + 1);
    return grpc::Status::OK;
  }
};

// Makes one good call, expecting the text with " back" appended and the number plus one (41 gives
// 42), then one with a negative number that must come back as INVALID_ARGUMENT.
void Call(const std::shared_ptr<grpc::Channel>& channel, const std::string& label) {
  auto stub = stackcheck::Echo::NewStub(channel);
  stackcheck::Ping ping;
  ping.set_text("hello");
  ping.set_number(41);
  stackcheck::Pong pong;
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
  grpc::Status status = stub->Say(&ctx, ping, &pong);
  Check(status.ok() && pong.text() == "hello back" && pong.number() == 42,
        absl::StrCat(label, " call: status ", status.error_code(), " '", status.error_message(),
                     "', reply '", pong.text(), "' ", pong.number()));

  stackcheck::Pong refused;
  // Each call needs its own ClientContext, hence a second one.
  grpc::ClientContext ctx2;
  ctx2.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
  ping.set_number(-1);
  status = stub->Say(&ctx2, ping, &refused);
  Check(status.error_code() == grpc::StatusCode::INVALID_ARGUMENT &&
            status.error_message() == "negative number",
        absl::StrCat(label, " error status comes back: ", status.error_code(), " '",
                     status.error_message(), "'"));
}

}  // namespace

// Exits with 2 for wrong usage and 1 for any failed check.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stack_check CERT.pem KEY.pem\n");
    return 2;
  }
  // gRPC reads this when it starts: resolve names with c-ares.
  _putenv_s("GRPC_DNS_RESOLVER", "ares");

  const std::string cert = ReadFile(argv[1]), key = ReadFile(argv[2]);
  Check(!cert.empty() && !key.empty(), "certificate and key read");

  EchoService service;
  int plain_port = 0, tls_port = 0;
  grpc::SslServerCredentialsOptions tls_options;
  tls_options.pem_key_cert_pairs.push_back({key, cert});
  grpc::ServerBuilder builder;
  // Port 0 lets the system pick a free port; BuildAndStart writes the chosen ports into the two
  // ints.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &plain_port);
  builder.AddListeningPort("127.0.0.1:0", grpc::SslServerCredentials(tls_options), &tls_port);
  builder.RegisterService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  Check(server != nullptr && plain_port > 0 && tls_port > 0,
        absl::StrCat("servers listen on 127.0.0.1:", plain_port, " and :", tls_port));
  // Without a server no call can run, so the run ends with failure.
  if (!server) return 1;

  Call(grpc::CreateChannel(absl::StrCat("127.0.0.1:", plain_port),
                           grpc::InsecureChannelCredentials()),
       "plain");
  Call(grpc::CreateChannel(absl::StrCat("dns:///localhost:", plain_port),
                           grpc::InsecureChannelCredentials()),
       "plain via c-ares");

  grpc::SslCredentialsOptions client_tls;
  // The certificate is self-signed, so it serves as its own trusted root.
  client_tls.pem_root_certs = cert;
  grpc::ChannelArguments args;
  // The certificate names localhost while the target is an IP address, so the expected host name
  // is set.
  args.SetSslTargetNameOverride("localhost");
  Call(grpc::CreateCustomChannel(absl::StrCat("127.0.0.1:", tls_port),
                                 grpc::SslCredentials(client_tls), args),
       "TLS");

  // A TLS client that does not trust the server's certificate must be refused.
  {
    grpc::SslCredentialsOptions untrusting;
    untrusting.pem_root_certs = "";
    auto stub = stackcheck::Echo::NewStub(grpc::CreateCustomChannel(
        absl::StrCat("127.0.0.1:", tls_port), grpc::SslCredentials(untrusting), args));
    stackcheck::Ping ping;
    stackcheck::Pong pong;
    grpc::ClientContext ctx;
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    grpc::Status status = stub->Say(&ctx, ping, &pong);
    // A failed handshake reaches the caller as UNAVAILABLE.
    Check(status.error_code() == grpc::StatusCode::UNAVAILABLE,
          absl::StrCat("untrusted certificate refused: status ", status.error_code()));
  }

  stackcheck::Pong pong;
  pong.set_text("\xc3\xa9t\xc3\xa9");
  pong.set_number(7);
  std::string json;
  auto st = google::protobuf::util::MessageToJsonString(pong, &json);
  // The proto3 JSON mapping prints 64-bit integers as strings, hence the quoted number.
  Check(st.ok() && json == "{\"text\":\"\xc3\xa9t\xc3\xa9\",\"number\":\"7\"}",
        "protobuf JSON: " + json);

  // \pL matches any Unicode letter; the second text has a space where the pattern needs a hyphen.
  Check(RE2::FullMatch("grpc-1.51", R"(\pL+-(\d+)\.\d+)") &&
            !RE2::FullMatch("grpc 1.51", R"(\pL+-\d+\.\d+)"),
        "RE2 matches with Unicode classes");
  // rfind at position 0 tests whether the version string starts with the given prefix.
  Check(std::string(OpenSSL_version(OPENSSL_VERSION)).rfind("OpenSSL 3.0.", 0) == 0,
        std::string("OpenSSL: ") + OpenSSL_version(OPENSSL_VERSION));

  // Waits up to five seconds for calls in flight before closing.
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(5));
  std::printf("%s\n", failures == 0 ? "stack check passed" : "stack check FAILED");
  return failures == 0 ? 0 : 1;
}
