/*
 * Tests the trust rule: which file TrustedRootsFile names for a given environment, and what
 * LoadTrustedRoots gives with no file, which differs by platform. Env builds a fake getenv, so
 * each case sets its own variables without touching the process environment.
 */
#include "auth/trusted_roots.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>
#include <map>

#include "base/platform.h"

namespace nimbo::auth {
namespace {

// The map is captured by value, so the returned getenv outlives its argument; a name missing from
// the map reads as unset.
auto Env(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TrustedRootsFileTest, SslCertFileFirstThenTheSystemsBundle) {
  EXPECT_EQ(TrustedRootsFile(Env({{"SSL_CERT_FILE", "/my/ca.pem"}})), "/my/ca.pem");
  // gRPC's own variable is not part of the rule.
  const std::string system_bundle = TrustedRootsFile(Env({}));
  EXPECT_EQ(TrustedRootsFile(Env({{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", "/grpc/ca.pem"}})),
            system_bundle);
  EXPECT_EQ(TrustedRootsFile(Env({{"SSL_CERT_FILE", ""}})), system_bundle);
  // An empty answer means no bundle was found, which the rule allows.
  if (!system_bundle.empty()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(system_bundle));
  }
}

TEST(TrustedRootsTest, NoFileMeansTheSystemsCertificateStore) {
  Result<std::string> roots = LoadTrustedRoots("");
  // Off Windows, loading with no file must fail and tell the user to set SSL_CERT_FILE.
  if (!kWindows) {
    ASSERT_FALSE(roots.ok());
    EXPECT_EQ(roots.error().text(),
              "no file of trusted certificate authorities: set SSL_CERT_FILE to one in PEM form");
    return;
  }
  EXPECT_EQ(TrustedRootsFile(Env({})), "");  // no bundle from a folder of the current drive
  ASSERT_TRUE(roots.ok()) << roots.error().text();
  // Every certificate of the store comes out as a PEM block OpenSSL reads.
  BIO* bio = BIO_new_mem_buf(roots->data(), static_cast<int>(roots->size()));
  int certificates = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    ++certificates;
    X509_free(cert);
  }
  BIO_free(bio);
  EXPECT_GT(certificates, 0);
  std::size_t blocks = 0;
  // Counts the BEGIN markers; matching OpenSSL's count shows that no block was skipped as
  // unreadable.
  for (std::size_t at = 0;
       (at = roots->find("-----BEGIN CERTIFICATE-----", at)) != std::string::npos; ++at) {
    ++blocks;
  }
  EXPECT_EQ(static_cast<std::size_t>(certificates), blocks);
}

}  // namespace
}  // namespace nimbo::auth
