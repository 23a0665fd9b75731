/*
 * Builds throwaway certificates with OpenSSL. A P-256 CA key self-signs a CA certificate, and that
 * CA signs a server certificate for a P-256 or RSA-2048 key. Both are kept as PEM text, and the CA
 * is also written into the object's own TempDir. Failures are reported to gtest and leave ok()
 * false. Trusted keeps one instance per process and exports its CA file.
 */
#include "support/test_certificates.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/environment.h"

namespace nimbo::testing {
namespace {

// Wraps an OpenSSL free function as a unique_ptr deleter, so each early return frees whatever was
// already made.
template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Memory = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// OpenSSL's first queued error, for a failure message.
std::string OpensslError() {
  char text[256] = "unknown error";
  // ERR_get_error pops the oldest queued error; clearing the rest keeps stale errors out of the
  // next message.
  if (const unsigned long code = ERR_get_error(); code != 0) {
    ERR_error_string_n(code, text, sizeof text);
  }
  ERR_clear_error();
  return text;
}

std::string Pem(const std::function<int(BIO*)>& write) {
  Memory bio(BIO_new(BIO_s_mem()));
  // Gives an empty string when the memory BIO cannot be made or the writer fails; the data is
  // copied before the BIO is freed.
  if (bio == nullptr || write(bio.get()) != 1) return "";
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Adds an extension written in openssl's configuration syntax ("critical,CA:TRUE").
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  // With no config database, values cannot refer to configuration sections. Issuer and subject are
  // set because "hash" comes from the subject's public key and "keyid:always" from the issuer's
  // key identifier.
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (ext == nullptr) return false;
  const bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

// A certificate for `key` named `common_name`, valid for two days, signed by `issuer_key`
// (self-signed when `issuer` is null), with the extensions (nid, value) in order.
Certificate Issue(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                  const std::vector<std::pair<int, std::string>>& extensions) {
  Certificate cert(X509_new());
  unsigned char serial[16];
  if (cert == nullptr || RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  // Clearing the top bit makes the 16 random bytes read as a non-negative big-endian integer.
  serial[0] &= 0x7f;  // positive
  BIGNUM* serial_number = BN_bin2bn(serial, sizeof serial, nullptr);
  const bool serial_set = BN_to_ASN1_INTEGER(serial_number, X509_get_serialNumber(cert.get()));
  BN_free(serial_number);
  X509_NAME* name = X509_get_subject_name(cert.get());
  const auto* cn = reinterpret_cast<const unsigned char*>(common_name.c_str());
  // Version value 2 means X.509 v3, which extensions require. Validity starts an hour back so that
  // a clock running slightly behind still accepts the certificate.
  if (!serial_set || X509_set_version(cert.get(), 2) != 1 ||
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, cn, -1, -1, 0) != 1 ||
      X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name) !=
          1 ||
      X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 24 * 3600) == nullptr ||
      X509_set_pubkey(cert.get(), key) != 1) {
    return nullptr;
  }
  // Extensions are added after the public key is set because "hash" is computed from it; a
  // self-signed certificate serves as its own issuer here.
  for (const auto& [nid, value] : extensions) {
    if (!AddExtension(cert.get(), issuer != nullptr ? issuer : cert.get(), nid, value)) {
      return nullptr;
    }
  }
  if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

}  // namespace

TestCertificates::TestCertificates(std::string_view san, KeyKind server_key_kind) {
  const Key ca_key(EVP_EC_gen("prime256v1"));
  const Key server_key(server_key_kind == KeyKind::kRsa ? EVP_RSA_gen(2048)
                                                        : EVP_EC_gen("prime256v1"));
  if (ca_key == nullptr || server_key == nullptr) {
    ADD_FAILURE() << "test certificates: cannot make keys: " << OpensslError();
    return;
  }
  const Certificate ca = Issue(ca_key.get(), "nimbo test CA", nullptr, ca_key.get(),
                               {{NID_basic_constraints, "critical,CA:TRUE"},
                                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                {NID_subject_key_identifier, "hash"}});
  std::vector<std::pair<int, std::string>> extensions = {
      {NID_basic_constraints, "CA:FALSE"},
      {NID_key_usage, "critical,digitalSignature"},
      {NID_ext_key_usage, "serverAuth"},
      {NID_authority_key_identifier, "keyid:always"}};
  // The subject alternative names go first. With an empty `san` the certificate has no such
  // extension and carries its name only as common name localhost.
  if (!san.empty()) extensions.insert(extensions.begin(), {NID_subject_alt_name, std::string(san)});
  const Certificate server =
      ca == nullptr ? nullptr
                    : Issue(server_key.get(), "localhost", ca.get(), ca_key.get(), extensions);
  if (server == nullptr) {
    ADD_FAILURE() << "test certificates: cannot issue the certificates: " << OpensslError();
    return;
  }
  ca_pem_ = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, ca.get()); });
  server_cert_pem_ = Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); });
  server_key_pem_ = Pem([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  // Without a directory there is no CA file, and ok() stays false.
  if (dir_.path().empty()) return;
  ca_file_ = dir_.Write("ca.pem", ca_pem_);
  ok_ = !ca_pem_.empty() && !server_cert_pem_.empty() && !server_key_pem_.empty();
  EXPECT_TRUE(ok_) << "test certificates: " << OpensslError();
}

const TestCertificates& TestCertificates::Trusted() {
  // Function-local statics run once per process, so the certificates and the SSL_CERT_FILE export
  // happen on the first call only; later calls re-check the stored result.
  static const TestCertificates kCerts(std::string("DNS:localhost,IP:127.0.0.1,DNS:") +
                                       kProxiedHost);
  static const bool kExported = SetEnv("SSL_CERT_FILE", kCerts.ca_file());
  EXPECT_TRUE(kExported);
  return kCerts;
}

}  // namespace nimbo::testing
