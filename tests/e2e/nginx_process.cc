/*
 * Finds an nginx program and runs it as one foreground process serving HTTPS on a loopback port.
 * Its configuration, certificates and logs are written into a temporary directory of its own. The
 * constructor starts nginx and probes the port by connecting. When nginx exits because the address
 * is in use, it tries a fresh port, up to three attempts. The destructor asks nginx to stop and
 * kills it after 10 s.
 */
#include "e2e/nginx_process.h"

#include <fmt/format.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "base/platform.h"
#include "support/local_ports.h"

namespace nimbo::testing {
namespace {

namespace asio = boost::asio;

// For example, codes {404, 301} give "location = /status/404 { return 404; }" and "location =
// /status/301 { return 301 /elsewhere; }". In the template, doubled braces are fmt's escape for
// literal braces; {0} is the directory, {1} the port and {2} the locations.
std::string Configuration(const std::string& dir, int port, const std::vector<int>& codes) {
  std::string locations;
  for (int code : codes) {
    locations +=
        code >= 300 && code < 400
            ? fmt::format("    location = /status/{0} {{ return {0} /elsewhere; }}\n", code)
            : fmt::format("    location = /status/{0} {{ return {0}; }}\n", code);
  }
  // Every path nginx would otherwise take from its build (logs, temporary files) lies in `dir`,
  // so that it runs without the rights to the system's folders.
  return fmt::format(R"(daemon off;
master_process off;
pid "{0}/nginx.pid";
error_log "{0}/error.log";
events {{ worker_connections 16; }}
http {{
  access_log off;
  server_tokens off;
  client_body_temp_path "{0}/body";
  proxy_temp_path "{0}/proxy";
  fastcgi_temp_path "{0}/fastcgi";
  uwsgi_temp_path "{0}/uwsgi";
  scgi_temp_path "{0}/scgi";
  server {{
    listen 127.0.0.1:{1} ssl;
    ssl_certificate "{0}/server.pem";
    ssl_certificate_key "{0}/server.key";
{2}  }}
}}
)",
                     dir, port, locations);
}

// A TCP connection that succeeds means nginx is listening; any error counts as not yet.
bool TakesConnections(int port) {
  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  boost::system::error_code error;
  socket.connect({asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)}, error);
  return !error;
}

// The file's text; empty when there is none.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::string> FindNginx() {
  const char* path = std::getenv("PATH");
  std::vector<std::string> dirs;
  const char separator = kWindows ? ';' : ':';
  // PATH is split on ';' or ':'. For example, "a::b" yields "a", "", "b", and the empty entry is
  // skipped below. A missing PATH leaves only the sbin directories.
  for (std::string_view rest = path == nullptr ? "" : path; !rest.empty();) {
    const size_t end = rest.find(separator);
    dirs.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
  }
  if (!kWindows) dirs.insert(dirs.end(), {"/usr/sbin", "/usr/local/sbin"});
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    const std::filesystem::path program =
        std::filesystem::path(dir) / (kWindows ? "nginx.exe" : "nginx");
    std::error_code error;
    // The error_code overload turns unreadable directories into "not found" instead of an
    // exception.
    if (std::filesystem::is_regular_file(program, error)) return program.string();
  }
  return std::nullopt;
}

NginxProcess::NginxProcess(const std::string& program, const std::vector<int>& codes,
                           const TestCertificates& certs) {
  dir_.Write("server.pem", certs.server_cert_pem());
  dir_.Write("server.key", certs.server_key_pem());
  const std::string log = dir_.path() + "/error.log";
  // The port is free when picked; should another program take it before nginx binds it,
  // nginx ends at once and another port is tried.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = ClosedLocalPort();
    const std::string conf = dir_.Write("nginx.conf", Configuration(dir_.path(), port_, codes));
    child_ = std::make_unique<ChildProcess>(
        program, std::vector<std::string>{"-p", dir_.path(), "-c", conf, "-e", log},
        ChildProcess::Options{{}, "", dir_.path() + "/stderr.log", false});
    child_->WriteInputAndClose("");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A connect attempt alternates with a 20 ms wait for exit. An early exit is noticed within
    // about 20 ms instead of at the 20-second deadline.
    while (std::chrono::steady_clock::now() < deadline) {
      if (TakesConnections(port_)) return;
      if (child_->Wait(std::chrono::milliseconds(20))) break;  // it ended: see why
    }
    const std::string why = ReadLog(log) + ReadLog(dir_.path() + "/stderr.log");
    child_.reset();
    // Only an address-in-use error leads to another attempt. Any other text, including empty logs,
    // throws at once.
    if (why.find("Address already in use") == std::string::npos) {
      throw std::runtime_error("nginx did not start: " + why);
    }
  }
  // Reached only after three attempts all ended with the address in use.
  throw std::runtime_error("nginx found no free port");
}

NginxProcess::~NginxProcess() {
  if (!child_) return;
  // Kills nginx when it has not ended within 10 s of the stop request, then waits for the kill to
  // take effect.
  child_->RequestStop();
  if (!child_->Wait(std::chrono::seconds(10))) {
    child_->Kill();
    child_->Wait(std::chrono::hours(1));
  }
}

std::string NginxProcess::Url(int code) const {
  return fmt::format("https://127.0.0.1:{}/status/{}", port_, code);
}

}  // namespace nimbo::testing
