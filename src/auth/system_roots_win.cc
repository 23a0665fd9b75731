// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "auth/system_roots.h"

namespace nimbo::auth {
namespace {

Result<std::string> ReadStores() {
  const std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
  if (pem == nullptr) return Error::New("cannot read the system's certificate store: no memory");
  // ROOT holds the trust anchors; CA the intermediate authorities that servers often leave out of
  // their chains, which still have to lead to a root of ROOT. Both as the current user sees them,
  // with the machine's certificates and the user's own.
  for (const char* name : {"ROOT", "CA"}) {
    const HCERTSTORE store = CertOpenSystemStoreA(0, name);
    if (store == nullptr) {
      return Error::Format("cannot open the system's certificate store {}: system error {}", name,
                           GetLastError());
    }
    for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store, nullptr); cert != nullptr;
         cert = CertEnumCertificatesInStore(store, cert)) {
      if ((cert->dwCertEncodingType & X509_ASN_ENCODING) == 0) continue;
      // A store may hold certificates that OpenSSL cannot read, and one of them in the PEM text
      // would make both TLS libraries drop the ones after it: they stay out.
      const unsigned char* der = cert->pbCertEncoded;
      X509* x509 = d2i_X509(nullptr, &der, static_cast<long>(cert->cbCertEncoded));
      if (x509 == nullptr) {
        ERR_clear_error();
        continue;
      }
      PEM_write_bio_X509(pem.get(), x509);
      X509_free(x509);
    }
    CertCloseStore(store, 0);
  }
  char* data = nullptr;
  const long size = BIO_get_mem_data(pem.get(), &data);
  if (size <= 0) return Error::New("the system's certificate stores hold no certificate authority");
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

std::string SystemRootsBundle() { return ""; }

// Read once per process: the token request and the channel both need it, and reading means
// parsing every certificate of both stores.
Result<std::string> SystemRootsStore() {
  static const Result<std::string> kRoots = ReadStores();
  return kRoots;
}

}  // namespace nimbo::auth
