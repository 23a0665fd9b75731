#pragma once

#include <google/protobuf/message.h>
#include <grpc/grpc.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "auth/proxy_settings.h"
#include "auth/token_source.h"
#include "base/error.h"
#include "base/result.h"

namespace nimbo::client {

// The largest request a Platform API service takes: gRPC's default receive limit, which the
// services keep. A larger one fails with ResourceExhausted.
inline constexpr std::size_t kMaxRequestBytes = GRPC_DEFAULT_MAX_RECV_MESSAGE_LENGTH;

struct ClientOptions {
  std::string target;  // host:port
  // Local mode: plaintext HTTP/2, no credentials. Cloud mode: TLS verified against the
  // system's roots for the target's host, and an OAuth2 access token from `token_source`
  // on every call.
  bool cloud = false;
  std::shared_ptr<auth::TokenSource> token_source;
  std::string user_agent;  // gRPC appends its own product token after a space
  // Cloud mode: the PEM file of the certificate authorities to trust (auth::TrustedRootsFile),
  // or empty for the system's certificate store.
  // The server's certificate must name the target's host in a subject alternative name.
  std::string roots_file;
  // Cloud mode: whether the channel reaches the target through a proxy. Local mode never uses
  // one, and neither channel follows the proxy variables that gRPC would read by itself.
  auth::ProxySettings proxies;
};

// A connection to one Platform API endpoint. Connections with equal options share one
// channel for the life of the process, so dialling again costs no new handshake.
class Connection {
 public:
  Connection(std::shared_ptr<grpc::Channel> channel, bool cloud,
             std::shared_ptr<auth::TokenSource> token_source);

  // One unary call of `method_path` ("/package.Service/Method") under `ctx` (its deadline
  // included). In cloud mode the access token is obtained first; if that fails, the call is
  // not sent and fails with Unauthenticated "transport: <why>". Failures carry their status
  // (see ErrorFromStatus); an answer that does not decode as `response` is an Internal one of
  // the kind kUndecodableAnswer.
  Error Call(std::string_view method_path, grpc::ClientContext* ctx,
             const google::protobuf::Message& request, google::protobuf::Message* response) const;

 private:
  std::shared_ptr<grpc::Channel> channel_;
  bool cloud_;
  std::shared_ptr<auth::TokenSource> token_source_;
};

// The failure of a call: it carries the status code and message, and reads
// "rpc error: code = <CodeName> desc = <message>". Success for an OK status.
Error ErrorFromStatus(const grpc::Status& status, Error::Kind kind = Error::Kind::kFailure);

// Makes gRPC's TLS use the TLS 1.2 cipher suites of the token request (auth::kTls12CipherSuites);
// the TLS 1.3 suites stay OpenSSL's defaults, which the token request names. gRPC reads its list
// once, when the process's first TLS channel or server is made: Dial calls this before it makes
// the first cloud channel, and a test that starts a TLS server before any channel calls it first.
// The policy wins over a GRPC_SSL_CIPHER_SUITES of the user's. Later calls change nothing.
void UseTlsPolicyCipherSuites();

// A connection for the options, made without waiting for the server: connection failures
// surface as the status of the first call. Fails only for options that cannot describe an
// endpoint (an empty target, cloud mode without a token source or without trusted certificate
// authorities).
Result<std::shared_ptr<Connection>> Dial(const ClientOptions& options);

}  // namespace nimbo::client
