#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::testing {

// The nginx program of the system ($PATH, then /usr/sbin), or nullopt where there is none.
std::optional<std::string> FindNginx();

// A real nginx serving HTTPS on 127.0.0.1 with the server certificate of `certs`, answering
// /status/<code> with its own page for <code> (a 3xx code redirects to /elsewhere): one process
// without workers, its configuration, logs and temporary files in a directory of its own. The
// constructor waits until the port takes connections and throws std::runtime_error, carrying
// what nginx wrote, when it does not. The destructor stops it.
class NginxProcess {
 public:
  NginxProcess(const std::string& program, const std::vector<int>& codes,
               const TestCertificates& certs = TestCertificates::Trusted());
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  // https://127.0.0.1:<port>/status/<code>
  std::string Url(int code) const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
};

}  // namespace nimbo::testing
