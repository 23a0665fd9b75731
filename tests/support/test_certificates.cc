#include "support/test_certificates.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include "support/files.h"

namespace nimbo::testing {
namespace {

// Runs one shell command in `dir`, its output going to a log there; false (with the log
// reported as a test failure) when it fails.
bool RunIn(const std::string& dir, const std::string& command) {
  const std::string log = dir + "/openssl.log";
  const std::string line = "cd '" + dir + "' && " + command + " >>openssl.log 2>&1";
  if (std::system(line.c_str()) == 0) return true;
  ADD_FAILURE() << "test certificates: `" << command << "` failed:\n" << ReadFileOrFail(log);
  return false;
}

}  // namespace

TestCertificates::TestCertificates(std::string_view san) {
  const std::string& dir = dir_.path();
  if (dir.empty()) return;
  dir_.Write("server.ext", "subjectAltName=" + std::string(san) +
                               "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature"
                               "\nextendedKeyUsage=serverAuth\n");
  const std::string new_key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  ok_ = RunIn(dir, "openssl req -x509 " + new_key +
                       " -keyout ca.key -out ca.pem -days 2 -subj '/CN=nimbo test CA'"
                       " -addext basicConstraints=critical,CA:TRUE"
                       " -addext keyUsage=critical,keyCertSign,cRLSign") &&
        RunIn(dir, "openssl req -new " + new_key +
                       " -keyout server.key -out server.csr -subj /CN=localhost") &&
        RunIn(dir,
              "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
              " -out server.pem -days 2 -extfile server.ext");
  if (!ok_) return;
  ca_file_ = dir + "/ca.pem";
  ca_pem_ = ReadFileOrFail(ca_file_);
  server_cert_pem_ = ReadFileOrFail(dir + "/server.pem");
  server_key_pem_ = ReadFileOrFail(dir + "/server.key");
}

const TestCertificates& TestCertificates::Trusted() {
  static const TestCertificates certs;
  static const bool exported =
      ::setenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", certs.ca_file().c_str(), 1) == 0;
  EXPECT_TRUE(exported);
  return certs;
}

}  // namespace nimbo::testing
