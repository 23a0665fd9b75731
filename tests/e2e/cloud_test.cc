// The cloud mode end to end, in process: the command tree with the global options pointed at a
// local TLS gRPC server (certificates from a CA made at test time) and a local HTTPS token
// endpoint.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "auth/oauth_config.h"
#include "base/platform.h"
#include "cmds/entry.h"
#include "cmds/root.h"
#include "e2e/nginx_process.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "globalopts/version.h"
#include "support/connect_proxy.h"
#include "support/environment.h"
#include "support/exit_called.h"
#include "support/fake_grpc_server.h"
#include "support/fake_token_endpoint.h"
#include "support/local_ports.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace dpb = corvane::gridara::deployment::v1alpha1;

const char* const kListMethod =
    "/corvane.gridara.deployment.v1alpha1.DeploymentService/ListDeployments";

using testing::ExitCalled;

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;
};

class CloudModeTest : public ::testing::Test {
 protected:
  CloudModeTest() : server_(FakeGrpcServer::Transport::kTls) {
    server_.HandleUnary<dpb::ListDeploymentsRequest, dpb::ListDeploymentsResponse>(
        kListMethod,
        [](const dpb::ListDeploymentsRequest& req, dpb::ListDeploymentsResponse* resp) {
          resp->add_deployments()->set_id("page" + req.page_token());
          if (req.page_token().size() < 2) resp->set_next_page_token(req.page_token() + "x");
          return grpc::Status::OK;
        });
  }

  void WriteRefreshToken(const std::string& content) {
    home_.Write(".corvane/oauth2/oauth2_refresh_token", content);
  }

  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Io io = Io::Process();
    io.out = &out;
    io.err = &err;
    io.argv = {"nimbo"};
    io.argv.insert(io.argv.end(), args.begin(), args.end());
    std::string home_dir = home_.path();
    auto process_env = io.getenv;
    io.getenv = [home_dir, process_env,
                 vars = env_](const std::string& name) -> std::optional<std::string> {
      if (auto it = vars.find(name); it != vars.end()) return it->second;
      if (name == "HOME" || name == "LOCALAPPDATA") return home_dir;
      if (name == "NO_COLOR") return std::nullopt;  // the expected texts are coloured
      return process_env(name);                     // SSL_CERT_FILE names the test CA
    };
    io.exit = testing::ThrowExitCalled;

    auto global_opts = globalopts::GlobalOpts::NewGlobalOptsWithDefaults(io);
    global_opts->SetCloudEndpointForTesting(cloud_endpoint_.empty() ? server_.target()
                                                                    : cloud_endpoint_);
    auth::OAuthConfig config;
    config.client_id = "corvane_cli_client_test";
    config.client_secret = "test-client-secret";
    config.token_url = token_url_.empty() ? tokens_.token_url() : token_url_;
    global_opts->SetOAuthConfigForTesting(config);

    Outcome outcome;
    try {
      cmds::Main(io, *global_opts);
    } catch (const ExitCalled& e) {
      outcome.status = e.status;
    }
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  TempDir home_;
  FakeGrpcServer server_;
  FakeTokenEndpoint tokens_;
  std::map<std::string, std::string> env_;  // variables the tool sees instead of the process's
  std::string cloud_endpoint_;              // empty: the server's
  std::string token_url_;                   // empty: the token endpoint's
};

TEST_F(CloudModeTest, EveryCallCarriesTheBearerTokenFetchedOnceFromTheRefreshToken) {
  WriteRefreshToken("refresh-token\n");
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--all", "--json", "--cloud",
                   "--endpoint", "127.0.0.1:1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  auto calls = server_.calls();
  ASSERT_EQ(calls.size(), 3u);  // three pages; --endpoint is ignored in the cloud mode
  for (const ReceivedCall& call : calls) {
    EXPECT_EQ(call.method, kListMethod);
    auto auth = call.metadata.find("authorization");
    ASSERT_NE(auth, call.metadata.end());
    EXPECT_EQ(auth->second, "Bearer access-1");
    // gRPC's own product token follows.
    EXPECT_THAT(call.metadata.find("user-agent")->second,
                StartsWith(globalopts::DefaultUserAgent + " grpc-c++/"));
  }

  auto requests = tokens_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/auth/v1/token");
  EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
  EXPECT_THAT(requests[0].headers["authorization"], StartsWith("Basic "));
  EXPECT_EQ(requests[0].headers["user-agent"], globalopts::DefaultUserAgent);
  // The file's trailing line break is part of the refresh token.
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=refresh-token%0A");
}

TEST(UserAgentTest, NamesTheToolItsVersionTheSystemAndTheProcessor) {
  EXPECT_EQ(globalopts::DefaultUserAgent,
            "nimbo/" + globalopts::Version + (kWindows ? " (windows; amd64)" : " (linux; amd64)"));
}

TEST_F(CloudModeTest, RefusedBasicAuthenticationFallsBackToFormFields) {
  WriteRefreshToken("rt");
  tokens_.SetHandler([](const FakeTokenEndpoint::Request& req) {
    if (req.headers.count("authorization") != 0) {
      return FakeTokenEndpoint::Json(401, R"({"error":"invalid_client"})");
    }
    return FakeTokenEndpoint::Token("access-2", 3600);
  });
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto requests = tokens_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].headers.count("authorization"), 0u);
  EXPECT_THAT(requests[1].body, HasSubstr("client_id=corvane_cli_client_test"));
  EXPECT_THAT(requests[1].body, HasSubstr("client_secret=test-client-secret"));
  EXPECT_EQ(server_.calls()[0].metadata.find("authorization")->second, "Bearer access-2");
}

TEST_F(CloudModeTest, RefusedRefreshTokenFailsTheCallWithUnauthenticated) {
  WriteRefreshToken("revoked");
  tokens_.SetHandler([](const FakeTokenEndpoint::Request&) {
    return FakeTokenEndpoint::Json(400, R"({"error":"invalid_grant"})");
  });
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.out, StartsWith("\x1b[91mEncountered connection error: status code "
                                "Unauthenticated: transport: oauth2: "));
  EXPECT_THAT(r.out, HasSubstr("invalid_grant"));
  EXPECT_THAT(r.out, ::testing::EndsWith(" (error 4)\x1b[0m\n"));
  EXPECT_TRUE(server_.calls().empty());
}

TEST_F(CloudModeTest, TheRequestTimeoutBoundsTheTokenRequest) {
  WriteRefreshToken("rt");
  tokens_.SetHandler(
      [](const FakeTokenEndpoint::Request&) { return FakeTokenEndpoint::Silence(); });
  Outcome r = Run(
      {"alpha", "deployment", "list", "-p", "my_project", "--cloud", "--request-timeout=300ms"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out,
            "\x1b[91mEncountered connection error: status code Unauthenticated: transport: "
            "Post \"" +
                tokens_.token_url() + "\": no response within 300ms (error 4)\x1b[0m\n");
  // No second request with form fields. The one request may not have been read at all: on a
  // loaded machine the 300 ms can run out during the TLS handshake, before it is sent.
  EXPECT_LE(tokens_.requests().size(), 1u);
  EXPECT_TRUE(server_.calls().empty());
}

// nginx's own error pages end their lines with CRLF: people see the lines as the page has them,
// scripts get the page's bytes.
TEST_F(CloudModeTest, AnNginxErrorPageKeepsItsLines) {
  const std::optional<std::string> nginx = FindNginx();
  if (!nginx) GTEST_SKIP() << "nginx is not installed (scripts/install-deps installs it)";
  NginxProcess pages(*nginx, {401, 500, 302});
  WriteRefreshToken("rt");
  const struct {
    int code;
    const char* status;
    const char* title;
  } cases[] = {
      {401, "401 Unauthorized", "401 Authorization Required"},
      {500, "500 Internal Server Error", "500 Internal Server Error"},
      {302, "302 Moved Temporarily", "302 Found"},
  };
  for (const auto& c : cases) {
    token_url_ = pages.Url(c.code);
    const std::string page = fmt::format(
        "<html>\n<head><title>{0}</title></head>\n<body>\n<center><h1>{0}</h1></center>\n<hr>"
        "<center>nginx</center>\n</body>\n</html>\n",
        c.title);
    Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
    EXPECT_EQ(r.status, 4) << c.code;
    EXPECT_EQ(r.out,
              "\x1b[91mEncountered connection error: status code Unauthenticated: transport: "
              "oauth2: cannot fetch token: " +
                  std::string(c.status) + "\nResponse: " + page + " (error 4)\x1b[0m\n")
        << c.code;
    r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud", "--json"});
    EXPECT_EQ(r.status, 4) << c.code;
    EXPECT_THAT(r.out, HasSubstr(R"(\nResponse: \u003chtml\u003e\r\n\u003chead\u003e)")) << c.code;
  }
  EXPECT_TRUE(server_.calls().empty());
}

// A gateway that echoes the request: neither output mode shows the refresh token, the client
// secret or the client's credentials, however the page words them, and the body is cut short.
TEST_F(CloudModeTest, EchoedRequestInAnErrorBodyShowsNoSecret) {
  WriteRefreshToken("r3fr35h-t0k3n\n");
  const std::string basic = "Basic Y29ydmFuZV9jbGlfY2xpZW50X3Rlc3Q6dGVzdC1jbGllbnQtc2VjcmV0";
  const std::vector<std::function<std::string(const FakeTokenEndpoint::Request&)>> pages = {
      [](const FakeTokenEndpoint::Request& req) {
        return "Authorization: " + req.headers.at("authorization") + "\r\n\r\n" + req.body;
      },
      // Token and credentials out of their fields, and the client's credentials decoded.
      [](const FakeTokenEndpoint::Request&) {
        return std::string(
            "<p>r3fr35h-t0k3n</p><p>corvane_cli_client_test:test-client-secret "
            "</p><td>Y29ydmFuZV9jbGlfY2xpZW50X3Rlc3Q6dGVzdC1jbGllbnQtc2VjcmV0</td>");
      },
  };
  for (const auto& page : pages) {
    tokens_.SetHandler([&page](const FakeTokenEndpoint::Request& req) {
      return FakeTokenEndpoint::Response{502, "text/plain", page(req) + std::string(1 << 20, '.')};
    });
    for (const bool json : {false, true}) {
      std::vector<std::string> args = {"alpha", "deployment", "list",
                                       "-p",    "my_project", "--cloud"};
      if (json) args.push_back("--json");
      Outcome r = Run(args);
      EXPECT_EQ(r.status, 4);
      EXPECT_THAT(r.out, HasSubstr("[redacted]"));
      for (const char* secret : {"r3fr35h", "test-client-secret", "Y29ydmFuZV9jbGlfY2xp"}) {
        EXPECT_THAT(r.out, ::testing::Not(HasSubstr(secret)));
      }
      EXPECT_LT(r.out.size(), 1000u);
    }
  }
  EXPECT_EQ(tokens_.requests().front().headers.at("authorization"), basic);
}

TEST_F(CloudModeTest, EmptyRefreshTokenFileFailsWithoutAskingTheEndpoint) {
  WriteRefreshToken("");
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out,
            "\x1b[91mEncountered connection error: status code Unauthenticated: transport: oauth2: "
            "token expired and refresh token is not set (error 4)\x1b[0m\n");
  EXPECT_TRUE(tokens_.requests().empty());
  EXPECT_TRUE(server_.calls().empty());
}

TEST_F(CloudModeTest, MissingRefreshTokenFileSendsNothing) {
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\x1b[91mEncountered an error during command execution: no local refresh token "
            "found; please run `gridctl auth login` to retrieve a copy: open " +
                home_.path() +
                "/.corvane/oauth2/oauth2_refresh_token: no such file or directory\x1b[0m\n");
  EXPECT_TRUE(tokens_.requests().empty());
  EXPECT_TRUE(server_.calls().empty());
}

// The refresh-token file is read only when it is a regular file of at most 64 KiB: anything
// else is refused at once, naming the file, and nothing is sent. A FIFO without a writer would
// hold the run up for ever, a link to /dev/zero would fill the memory.
TEST_F(CloudModeTest, ARefreshTokenFileThatIsNoSmallRegularFileIsRefusedAtOnce) {
  const std::string dir = home_.path() + "/.corvane/oauth2";
  const std::string path = dir + "/oauth2_refresh_token";
  const struct {
    const char* name;
    std::function<bool()> make;  // false: the system cannot make it
    std::string why;
  } cases[] = {
      {"FIFO without a writer", [&path] { return MakeFifo(path); },
       path + " is not a regular file"},
      {"link to /dev/zero",
       [&path] {
         std::error_code error;
         std::filesystem::create_symlink("/dev/zero", path, error);
         return !kWindows && !error;
       },
       path + " is not a regular file"},
      {"larger than 64 KiB",
       [this] {
         WriteRefreshToken(std::string((64 << 10) + 1, 'r'));
         return true;
       },
       path + " is larger than 65536 bytes"},
      {"a directory", [&path] { return std::filesystem::create_directory(path); },
       "read " + path + ": is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (!c.make()) continue;  // no FIFOs or /dev/zero on Windows
    Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "\x1b[91mEncountered an error during command execution: no local refresh token "
              "found; please run `gridctl auth login` to retrieve a copy: " +
                  c.why + "\x1b[0m\n");
  }
  EXPECT_TRUE(tokens_.requests().empty());
  EXPECT_TRUE(server_.calls().empty());

  // 64 KiB is still a refresh token.
  std::filesystem::remove_all(dir);
  WriteRefreshToken(std::string(64 << 10, 'r'));
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(tokens_.requests().size(), 1u);
  EXPECT_EQ(tokens_.requests()[0].body,
            "grant_type=refresh_token&refresh_token=" + std::string(64 << 10, 'r'));
}

TEST_F(CloudModeTest, LocalModeIgnoresAMissingRefreshTokenFile) {
  // No token file and no --cloud: the local endpoint is used; a closed port proves it was tried.
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--endpoint", "127.0.0.1:1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.out, HasSubstr("Unable to connect to local API service."));
}

TEST_F(CloudModeTest, LoopbackIsNeverProxied) {
  WriteRefreshToken("rt");
  ConnectProxy proxy;
  env_["HTTPS_PROXY"] = proxy.url();
  // gRPC's own variable is not part of the rule either.
  ASSERT_TRUE(SetEnv("grpc_proxy", proxy.url()));
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_TRUE(SetEnv("grpc_proxy", ""));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(server_.calls().size(), 1u);
  EXPECT_EQ(tokens_.requests().size(), 1u);
  EXPECT_TRUE(proxy.requests().empty());
}

// The servers under kProxiedHost, a name that resolves nowhere: only a tunnel reaches them.
class CloudModeThroughAProxyTest : public CloudModeTest {
 protected:
  CloudModeThroughAProxyTest()
      : grpc_authority_(fmt::format("{}:{}", kProxiedHost, server_.port())),
        token_authority_(fmt::format("{}:{}", kProxiedHost, tokens_.port())) {
    cloud_endpoint_ = grpc_authority_;
    token_url_ = "https://" + token_authority_ + "/auth/v1/token";
    WriteRefreshToken("rt");
  }

  // The proxy URL with credentials, as HTTPS_PROXY takes it.
  static std::string WithCredentials(const ConnectProxy& proxy) {
    return "http://me:s3cret@" + proxy.url().substr(std::string("http://").size());
  }

  const std::string grpc_authority_;
  const std::string token_authority_;
};

TEST_F(CloudModeThroughAProxyTest, TheTokenRequestAndTheCallsTunnelThroughTheProxy) {
  ConnectProxy proxy;
  env_["HTTPS_PROXY"] = WithCredentials(proxy);
  // gRPC's own exceptions do not apply.
  ASSERT_TRUE(SetEnv("no_grpc_proxy", kProxiedHost));
  Outcome r =
      Run({"alpha", "deployment", "list", "-p", "my_project", "--all", "--json", "--cloud"});
  EXPECT_TRUE(SetEnv("no_grpc_proxy", ""));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(server_.calls().size(), 3u);
  EXPECT_EQ(tokens_.requests().size(), 1u);
  // One tunnel for the token request and one for the channel, which all pages share.
  std::vector<std::string> targets;
  for (const ConnectProxy::Request& request : proxy.requests()) {
    targets.push_back(request.target);
    EXPECT_EQ(request.authorization, "Basic bWU6czNjcmV0");
  }
  EXPECT_THAT(targets, ::testing::UnorderedElementsAre(grpc_authority_, token_authority_));
}

TEST_F(CloudModeThroughAProxyTest, AProxyThatFailsStopsTheTokenRequestWithItsReason) {
  ConnectProxy refusing(407);
  const std::string refusing_address = refusing.url().substr(std::string("http://").size());
  const std::string dead_address = fmt::format("127.0.0.1:{}", ClosedLocalPort());
  struct Case {
    std::string proxy;
    std::string reason;
  };
  for (const Case& c : {
           Case{"http://" + dead_address,
                "proxyconnect tcp: dial tcp " + dead_address + ": connect: "},
           Case{refusing.url(), "proxyconnect tcp: " + refusing_address +
                                    " refused the tunnel to " + token_authority_ +
                                    ": 407 Refused (error 4)"},
       }) {
    env_["HTTPS_PROXY"] = c.proxy;
    Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
    EXPECT_EQ(r.status, 4) << c.proxy;
    EXPECT_THAT(r.out, HasSubstr("Encountered connection error: status code Unauthenticated: "
                                 "transport: Post \"" +
                                 token_url_ + "\": " + c.reason));
  }
  EXPECT_TRUE(tokens_.requests().empty());
  EXPECT_TRUE(server_.calls().empty());
}

TEST_F(CloudModeThroughAProxyTest, AnUnusableProxyAddressSendsNothing) {
  env_["https_proxy"] = "socks5://me:s3cret@127.0.0.1:1080";
  Outcome r = Run({"alpha", "deployment", "list", "-p", "my_project", "--cloud"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\x1b[91mEncountered an error during command execution: https_proxy does not hold a "
            "usable proxy address: its scheme is \"socks5\", and only an http:// proxy can "
            "tunnel\x1b[0m\n");
  EXPECT_TRUE(tokens_.requests().empty());
}

}  // namespace
}  // namespace nimbo::testing
