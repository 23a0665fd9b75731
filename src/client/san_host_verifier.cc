/*
 * Reads the peer's PEM certificate with OpenSSL and checks the connection's target host against
 * its subject alternative names. The result is reported synchronously through sync_status, and
 * returning true tells gRPC that result is final, so the callback is not used.
 */
#include "client/san_host_verifier.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace nimbo::client {
namespace {

// The host of a target name: without a port, and an IPv6 address without its brackets.
std::string HostOf(std::string name) {
  // For a bracketed IPv6 name, "[::1]:443" yields "::1"; with no closing bracket, everything after
  // the '[' is kept.
  if (name.starts_with('[')) {
    const std::size_t close = name.find(']');
    return name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  const std::size_t colon = name.rfind(':');
  // The port is stripped only when there is exactly one colon, so "example.com:443" becomes
  // "example.com", while a bare "::1" stays whole.
  if (colon != std::string::npos && name.find(':') == colon) name.resize(colon);
  return name;
}

}  // namespace

bool SanHostVerifier::Verify(grpc::experimental::TlsCustomVerificationCheckRequest* request,
                             std::function<void(grpc::Status)>, grpc::Status* sync_status) {
  const grpc::string_ref pem = request->peer_cert();
  const std::string host =
      HostOf(std::string(request->target_name().data(), request->target_name().size()));
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      bio == nullptr ? nullptr : PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr),
      &X509_free);
  bool named = false;
  // A certificate that is missing or fails to parse, or an empty host, leaves named false and the
  // check fails.
  if (cert != nullptr && !host.empty()) {
    // -2: the host is no IP address, so it is a DNS name.
    const int ip = X509_check_ip_asc(cert.get(), host.c_str(), 0);
    // An IP host must match an IP SAN, since X509_check_ip_asc returns 1 only on a match.
    // NEVER_CHECK_SUBJECT keeps the common name out of the DNS check.
    named = ip == -2 ? X509_check_host(cert.get(), host.c_str(), host.size(),
                                       X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS |
                                           X509_CHECK_FLAG_NEVER_CHECK_SUBJECT,
                                       nullptr) == 1
                     : ip == 1;
  }
  *sync_status = named ? grpc::Status::OK
                       : grpc::Status(grpc::StatusCode::UNAUTHENTICATED,
                                      "the server's certificate names no subject alternative "
                                      "name for " +
                                          host);
  return true;
}

}  // namespace nimbo::client
