// The connections against the real programs they meet beside the fakes: squid as the HTTPS
// proxy, nginx as a TLS front of a gRPC service and of the token endpoint. Each test skips when
// its program is not installed (scripts/install-deps installs both). Both listen on 127.0.0.1
// only, on ports picked free a moment before.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdio>
#include <memory>
#include <thread>

#include "auth/https_post.h"
#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "client/connection.h"
#include "e2e/child_process.h"
#include "support/fake_dns_server.h"
#include "support/fake_grpc_server.h"
#include "support/fake_token_endpoint.h"
#include "support/local_ports.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::testing {
namespace {

using namespace std::chrono_literals;
using google::protobuf::StringValue;

// The first of the paths that is an executable file, or empty.
std::string Installed(std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// Whether something accepts connections on 127.0.0.1:<port> within `timeout`.
bool Listening(int port, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  boost::asio::io_context ioc;
  while (std::chrono::steady_clock::now() < end) {
    boost::asio::ip::tcp::socket socket(ioc);
    boost::system::error_code ec;
    socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)},
                   ec);
    if (!ec) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// A program started with a configuration file written for the test, ended with the test.
struct Server {
  TempDir dir;
  std::unique_ptr<ChildProcess> process;

  // Writes `config` and starts the program with `args` ("{config}" standing for the file's
  // path), "{dir}" in both replaced by the directory; false unless it listens on `port` soon.
  bool Start(const std::string& program, std::vector<std::string> args, const std::string& config,
             int port) {
    const auto fill = [this](std::string text) {
      for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
        text.replace(at, 5, dir.path());
      }
      return text;
    };
    const std::string file = dir.Write("server.conf", fill(config));
    for (std::string& arg : args) arg = arg == "{config}" ? file : fill(arg);
    ChildProcess::Options options;
    options.stderr_file = dir.path() + "/stderr.log";
    process = std::make_unique<ChildProcess>(program, args, options);
    return Listening(port, 10s);
  }

  std::string Log() const {
    std::string out;
    for (const char* name : {"stderr.log", "error.log"}) {
      FILE* f = fopen((dir.path() + "/" + name).c_str(), "r");
      if (f == nullptr) continue;
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
      fclose(f);
    }
    return out;
  }
};

// squid, given by IPv4 address, where the tool's DNS never answers: the token request reaches
// the endpoint through the proxy's tunnel (the proxy alone knows the endpoint's name, from a
// hosts file of its own), or reports the proxy's refusal; no query is ever sent.
TEST(RealServersTest, SquidByAddressTunnelsOrRefusesWithoutALookup) {
  const std::string squid = Installed({"/usr/sbin/squid"});
  if (squid.empty()) GTEST_SKIP() << "squid is not installed (scripts/install-deps installs it)";
  FakeTokenEndpoint endpoint;
  const int port = ClosedLocalPort();
  Server proxy;
  proxy.dir.Write("hosts", fmt::format("127.0.0.1 {}\n", kProxiedHost));
  // Its files are read by the unprivileged user squid runs as.
  chmod(proxy.dir.path().c_str(), 0755);
  ASSERT_TRUE(proxy.Start(squid, {"-N", "-f", "{config}"},
                          fmt::format(R"(http_port 127.0.0.1:{}
pid_filename none
cache deny all
access_log none
cache_store_log none
cache_log /dev/stderr
coredump_dir {{dir}}
hosts_file {{dir}}/hosts
dns_nameservers 127.0.0.1
netdb_filename none
pinger_enable off
shutdown_lifetime 0 seconds
acl tunnel method CONNECT
acl tunnel_port port {}
http_access allow tunnel tunnel_port
http_access deny all
)",
                                      port, endpoint.port()),
                          port))
      << proxy.Log();

  const std::string address = fmt::format("127.0.0.1:{}", port);
  const std::string allowed = fmt::format("https://{}:{}/t", kProxiedHost, endpoint.port());
  const std::string refused = fmt::format("https://{}:{}/t", kProxiedHost, endpoint.port() + 1);
  const struct {
    std::string url;
    std::string want;
  } cases[] = {
      {allowed, "200 OK"},
      {refused, fmt::format("Post \"{}\": proxyconnect tcp: {} refused the tunnel to {}:{}: "
                            "403 Forbidden",
                            refused, address, kProxiedHost, endpoint.port() + 1)},
  };
  for (const auto& c : cases) {
    FakeDnsServer silent;
    auth::HttpsOptions options;
    options.roots_file = TestCertificates::Trusted().ca_file();
    options.dns_servers = silent.server();
    options.timeout = 10s;
    options.proxies = auth::ProxySettings::FromEnvironment([&](const std::string& name) {
      return name == "HTTPS_PROXY" ? std::optional<std::string>("http://" + address) : std::nullopt;
    });
    const Result<auth::HttpsResponse> response = auth::HttpsPostForm(c.url, {}, "", options);
    EXPECT_EQ(response.ok() ? response->StatusText() : response.error().text(), c.want)
        << proxy.Log();
    EXPECT_EQ(silent.queries(), 0) << c.url;
  }
  EXPECT_EQ(endpoint.requests().size(), 1u);
}

// nginx terminating TLS 1.2 with ECDHE-ECDSA-CHACHA20-POLY1305 alone, for the token endpoint and
// for the gRPC service behind it: both connections agree on it.
TEST(RealServersTest, NginxOfferingOnlyChaCha20ServesBothConnections) {
  const std::string nginx = Installed({"/usr/sbin/nginx"});
  if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it)";
  FakeGrpcServer service;
  service.HandleUnary<StringValue, StringValue>("/nimbo.test.Echo/Echo",
                                                [](const StringValue&, StringValue* response) {
                                                  response->set_value("through nginx");
                                                  return grpc::Status::OK;
                                                });
  const TestCertificates& certs = TestCertificates::Trusted();
  const int port = ClosedLocalPort();
  Server front;
  front.dir.Write("cert.pem", certs.server_cert_pem());
  front.dir.Write("key.pem", certs.server_key_pem());
  ASSERT_TRUE(front.Start(nginx, {"-e", "{dir}/error.log", "-p", "{dir}", "-c", "{config}"},
                          fmt::format(R"(daemon off;
master_process off;
error_log {{dir}}/error.log;
pid {{dir}}/nginx.pid;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {{dir}}/body;
  proxy_temp_path {{dir}}/proxy;
  fastcgi_temp_path {{dir}}/fastcgi;
  uwsgi_temp_path {{dir}}/uwsgi;
  scgi_temp_path {{dir}}/scgi;
  server {{
    listen 127.0.0.1:{} ssl http2;
    ssl_certificate {{dir}}/cert.pem;
    ssl_certificate_key {{dir}}/key.pem;
    ssl_protocols TLSv1.2;
    ssl_ciphers ECDHE-ECDSA-CHACHA20-POLY1305;
    location = /auth/v1/token {{
      default_type application/json;
      return 200 '{{"access_token":"from-nginx","token_type":"bearer","expires_in":3600}}';
    }}
    location / {{
      grpc_pass grpc://127.0.0.1:{};
    }}
  }}
}}
)",
                                      port, service.port()),
                          port))
      << front.Log();

  auth::OAuthConfig config;
  config.client_id = "id";
  config.client_secret = "secret";
  config.token_url = fmt::format("https://localhost:{}/auth/v1/token", port);
  auth::HttpsOptions https;
  https.roots_file = certs.ca_file();
  auto now = [] { return std::chrono::system_clock::now(); };
  auto tokens = std::make_shared<auth::ReuseTokenSource>(
      std::make_shared<auth::RefreshTokenSource>(config, "refresh", https, now), now);
  const Result<std::shared_ptr<client::Connection>> connection = client::Dial(
      {fmt::format("localhost:{}", port), true, tokens, "nimbo/1", certs.ca_file(), {}});
  ASSERT_TRUE(connection.ok()) << connection.error().text();

  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + 10s);
  StringValue request, response;
  const Error err = (*connection)->Call("/nimbo.test.Echo/Echo", &ctx, request, &response);

  ASSERT_FALSE(err) << err.text() << "\n" << front.Log();
  EXPECT_EQ(response.value(), "through nginx");
  const auto calls = service.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].metadata.find("authorization")->second, "Bearer from-nginx");
}

}  // namespace
}  // namespace nimbo::testing
