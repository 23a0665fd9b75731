#include "client/connection.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_provider.h>
#include <grpcpp/security/tls_credentials_options.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/proto_buffer_reader.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "auth/basic_auth.h"
#include "auth/tls_policy.h"
#include "auth/trusted_roots.h"
#include "base/grpc_code.h"
#include "base/process_environment.h"
#include "client/lazy_event_engine.h"
#include "client/san_host_verifier.h"
#include "text/host_port.h"

namespace nimbo::client {
namespace {

// Whether gRPC can send the text as the value of a metadata entry; it aborts the process
// on any other value.
bool LegalHeaderValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// TLS that trusts the certificate authorities in `roots_pem` alone and requires the server's
// certificate to name the target's host in a subject alternative name.
std::shared_ptr<grpc::ChannelCredentials> CloudCredentials(const std::string& roots_pem) {
  grpc::experimental::TlsChannelCredentialsOptions tls;
  tls.set_certificate_provider(
      std::make_shared<grpc::experimental::StaticDataCertificateProvider>(roots_pem));
  tls.watch_root_certs();
  tls.set_verify_server_certs(true);
  tls.set_certificate_verifier(
      grpc::experimental::ExternalCertificateVerifier::Create<SanHostVerifier>());
  return grpc::experimental::TlsCredentials(tls);
}

// Sends the channel to `target` (host:port) through an HTTP CONNECT tunnel of `proxy`: it dials
// the proxy, gRPC's CONNECT handshaker asks for the target, and the TLS name and :authority stay
// the target's. gRPC's own proxy support would also follow its own variables (no_grpc_proxy,
// and no_proxy by plain suffix) and so break the one proxy rule. The two handshaker arguments
// are gRPC core's names, absent from its public headers; the tunnel tests fail if an upgrade
// renames them.
void TunnelThrough(const auth::Proxy& proxy, const std::string& target, const std::string& host,
                   grpc::ChannelArguments* args) {
  args->SetString("grpc.http_connect_server", target);
  if (!proxy.credentials.empty()) {
    args->SetString("grpc.http_connect_headers",
                    "Proxy-Authorization:" + auth::BasicAuthorization(proxy.credentials));
  }
  args->SetString(GRPC_ARG_DEFAULT_AUTHORITY, target);
  args->SetSslTargetNameOverride(host);
}

// One channel per (target, mode, user agent, roots, proxy), alive until the process ends: gRPC
// shares a connection between channels only while an earlier one lives, and a page walk or an
// operation poll dials again for every request.
std::shared_ptr<grpc::Channel> SharedChannel(const ClientOptions& options,
                                             const std::string& roots_pem,
                                             const std::optional<auth::Proxy>& proxy,
                                             const std::string& host) {
  using Key = std::tuple<std::string, bool, std::string, std::string, std::string>;
  static std::mutex mu;
  // Never destroyed: channels torn down during exit race with gRPC's own shutdown.
  static auto* const kChannels = new std::map<Key, std::shared_ptr<grpc::Channel>>();
  std::lock_guard lock(mu);
  std::shared_ptr<grpc::Channel>& channel = (*kChannels)[Key(
      options.target, options.cloud, options.user_agent, roots_pem, proxy ? proxy->Url() : "")];
  if (channel == nullptr) {
    if (options.cloud) UseTlsPolicyCipherSuites();
    StartEventEnginesOnFirstUse();
    grpc::ChannelArguments args;
    args.SetUserAgentPrefix(options.user_agent);
    // The proxy rule is ours alone: gRPC reads no proxy variable.
    args.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    if (proxy) TunnelThrough(*proxy, options.target, host, &args);
    channel = grpc::CreateCustomChannel(
        proxy ? proxy->Address() : options.target,
        options.cloud ? CloudCredentials(roots_pem) : grpc::InsecureChannelCredentials(), args);
  }
  return channel;
}

}  // namespace

void UseTlsPolicyCipherSuites() {
  // gRPC takes its list from GRPC_SSL_CIPHER_SUITES when it makes the security connector of the
  // process's first TLS channel or server (not at grpc_init), and keeps it.
  static const bool kSet =
      SetProcessEnvironmentVariable("GRPC_SSL_CIPHER_SUITES", auth::kTls12CipherSuites);
  (void)kSet;
}

Connection::Connection(std::shared_ptr<grpc::Channel> channel, bool cloud,
                       std::shared_ptr<auth::TokenSource> token_source)
    : channel_(std::move(channel)), cloud_(cloud), token_source_(std::move(token_source)) {}

Error Connection::Call(std::string_view method_path, grpc::ClientContext* ctx,
                       const google::protobuf::Message& request,
                       google::protobuf::Message* response) const {
  if (cloud_) {
    // Fetched here rather than by a credentials plugin: gRPC turns any plugin failure into
    // Unavailable, and the failure to authenticate must read as Unauthenticated.
    const Result<auth::Token> token = token_source_->GetToken();
    Error err = token.error();
    std::string authorization;
    if (token.ok()) {
      authorization = token->Type() + " " + token->access_token;
      if (!LegalHeaderValue(authorization)) {
        err = Error::New("the access token holds characters that a header cannot carry");
      }
    }
    if (err) {
      return ErrorFromStatus(
          grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "transport: " + err.text()));
    }
    ctx->AddMetadata("authorization", authorization);
  }
  const std::string method(method_path);
  const grpc::internal::RpcMethod rpc(method.c_str(), grpc::internal::RpcMethod::NORMAL_RPC,
                                      channel_);
  // The answer is decoded here rather than by gRPC, which reports an answer it cannot decode
  // (a text field holding bad UTF-8, say) as if the service had sent none.
  grpc::ByteBuffer answer;
  const grpc::Status status =
      grpc::internal::BlockingUnaryCall<google::protobuf::Message, grpc::ByteBuffer>(
          channel_.get(), rpc, ctx, request, &answer);
  if (!status.ok()) return ErrorFromStatus(status);
  grpc::ProtoBufferReader reader(&answer);
  if (!reader.status().ok() || !response->ParseFromZeroCopyStream(&reader)) {
    return ErrorFromStatus(grpc::Status(grpc::StatusCode::INTERNAL,
                                        "the service's answer to " + method +
                                            " cannot be decoded as " + response->GetTypeName()),
                           Error::Kind::kUndecodableAnswer);
  }
  return Error();
}

Error ErrorFromStatus(const grpc::Status& status, Error::Kind kind) {
  if (status.ok()) return Error();
  const int code = static_cast<int>(status.error_code());
  return Error::FromGrpcStatus(
      code, status.error_message(),
      "rpc error: code = " + GrpcCodeName(code) + " desc = " + status.error_message(), kind);
}

Result<std::shared_ptr<Connection>> Dial(const ClientOptions& options) {
  if (options.target.empty()) return Error::New("cannot dial an empty target");
  if (options.cloud && options.token_source == nullptr) {
    return Error::New("a cloud connection needs a token source");
  }
  std::string roots_pem;
  std::optional<auth::Proxy> proxy;
  std::string host;
  if (options.cloud) {
    Result<std::string> pem = auth::LoadTrustedRoots(options.roots_file);
    if (!pem.ok()) return Error::New("cannot load the trusted certificates: " + pem.error().text());
    roots_pem = *std::move(pem);
    // A target that is not host:port (a gRPC target URI, say) is dialled directly.
    if (const std::optional<text::HostPort> endpoint = text::ParseHostPort(options.target)) {
      Result<std::optional<auth::Proxy>> chosen =
          options.proxies.For(endpoint->host, endpoint->port);
      if (!chosen.ok()) return chosen.error();
      proxy = *std::move(chosen);
      host = endpoint->host;
    }
  }
  return std::make_shared<Connection>(SharedChannel(options, roots_pem, proxy, host), options.cloud,
                                      options.token_source);
}

}  // namespace nimbo::client
