#pragma once

#include <grpcpp/security/tls_certificate_verifier.h>

#include <functional>

namespace nimbo::client {

// Checks, after gRPC has verified the server's certificate chain, that the certificate names the
// target's host in a subject alternative name: its IP address when the host is one, otherwise a
// DNS name (wildcards only as a whole left-most label). A host name in the subject's common name
// alone is refused, as browsers refuse it, and as the token request does.
class SanHostVerifier final : public grpc::experimental::ExternalCertificateVerifier {
 public:
  bool Verify(grpc::experimental::TlsCustomVerificationCheckRequest* request,
              std::function<void(grpc::Status)> callback, grpc::Status* sync_status) override;
  void Cancel(grpc::experimental::TlsCustomVerificationCheckRequest*) override {}
};

}  // namespace nimbo::client
