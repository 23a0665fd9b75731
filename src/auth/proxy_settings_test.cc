#include "auth/proxy_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nimbo::auth {
namespace {

using Vars = std::map<std::string, std::string>;

ProxySettings Settings(const Vars& vars) {
  return ProxySettings::FromEnvironment([vars](const std::string& name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
}

// What For answers: "direct", the proxy's URL, or "error: " and the message.
std::string Decide(const Vars& vars, const std::string& host, const std::string& port = "443") {
  const Result<std::optional<Proxy>> proxy = Settings(vars).For(host, port);
  if (!proxy.ok()) return "error: " + proxy.error().text();
  return proxy->has_value() ? (*proxy)->Url() : "direct";
}

struct ProxyCase {
  Vars vars;
  std::string host;
  std::string port;
  std::string want;
};

class ProxyForTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyForTest, FollowsTheProxyVariables) {
  const ProxyCase& c = GetParam();
  EXPECT_EQ(Decide(c.vars, c.host, c.port), c.want) << c.host << ":" << c.port;
}

const Vars kProxy = {{"HTTPS_PROXY", "http://proxy.corp:3128"}};
Vars WithDirect(const std::string& no_proxy) {
  Vars vars = kProxy;
  vars["NO_PROXY"] = no_proxy;
  return vars;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyForTest,
    ::testing::Values(
        // Which variable names the proxy, and its forms.
        ProxyCase{{}, "api.grid.example", "443", "direct"},
        ProxyCase{{{"HTTPS_PROXY", ""}}, "api.grid.example", "443", "direct"},
        ProxyCase{{{"https_proxy", "proxy.lower:8080"}},
                  "api.grid.example",
                  "443",
                  "http://proxy.lower:8080"},
        ProxyCase{{{"HTTPS_PROXY", "http://upper:1"}, {"https_proxy", "http://lower:2"}},
                  "api.grid.example",
                  "443",
                  "http://upper:1"},
        ProxyCase{{{"HTTPS_PROXY", ""}, {"https_proxy", "http://lower:2"}},
                  "api.grid.example",
                  "443",
                  "http://lower:2"},
        ProxyCase{{{"HTTP_PROXY", "http://plain:1"}}, "api.grid.example", "443", "direct"},
        ProxyCase{{{"HTTPS_PROXY", "HTTP://proxy.corp/"}},
                  "api.grid.example",
                  "443",
                  "http://proxy.corp:80"},
        ProxyCase{{{"HTTPS_PROXY", "http://[fd00::1]:3128"}},
                  "api.grid.example",
                  "443",
                  "http://[fd00::1]:3128"},
        ProxyCase{{{"HTTPS_PROXY", "http://me%40corp:p%3Ass@10.1.1.1:3128"}},
                  "api.grid.example",
                  "443",
                  "http://me%40corp:p%3Ass@10.1.1.1:3128"},
        // Proxy addresses that cannot be used; the message never repeats the value.
        ProxyCase{{{"HTTPS_PROXY", "socks5://user:secret@proxy:1080"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: its scheme is "
                  "\"socks5\", and only an http:// proxy can tunnel"},
        ProxyCase{{{"HTTPS_PROXY", "HTTPS://proxy:3128"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: its scheme is "
                  "\"https\", and only an http:// proxy can tunnel"},
        // Before "://" may stand user information (no scheme, and "://" in the password), so
        // only a known scheme is named.
        ProxyCase{{{"HTTPS_PROXY", "user:s3://cret@proxy:3128"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: its scheme is not "
                  "http, and only an http:// proxy can tunnel"},
        ProxyCase{{{"HTTPS_PROXY", "s3cret://@proxy:3128"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: its scheme is not "
                  "http, and only an http:// proxy can tunnel"},
        ProxyCase{{{"https_proxy", "http://proxy:3128/path"}},
                  "api.grid.example",
                  "443",
                  "error: https_proxy does not hold a usable proxy address: a path follows the "
                  "address"},
        ProxyCase{{{"HTTPS_PROXY", "http://user:secret@proxy:99999"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: it names no "
                  "host[:port], such as http://proxy.example:3128"},
        ProxyCase{{{"HTTPS_PROXY", "http://us%zzer:secret@proxy:1"}},
                  "api.grid.example",
                  "443",
                  "error: HTTPS_PROXY does not hold a usable proxy address: its user "
                  "information holds a bad percent-encoding"},
        // A bad proxy address does not matter to hosts reached directly.
        ProxyCase{{{"HTTPS_PROXY", "socks5://proxy:1080"}}, "localhost", "443", "direct"},
        // Loopback is never proxied.
        ProxyCase{kProxy, "localhost", "443", "direct"},
        ProxyCase{kProxy, "LocalHost.", "443", "direct"},
        ProxyCase{kProxy, "api.localhost", "443", "direct"},
        ProxyCase{kProxy, "127.0.0.1", "443", "direct"},
        ProxyCase{kProxy, "127.8.9.10", "443", "direct"}, ProxyCase{kProxy, "::1", "443", "direct"},
        ProxyCase{kProxy, "::ffff:127.0.0.1", "443", "direct"},
        ProxyCase{kProxy, "localhost.example", "443", "http://proxy.corp:3128"},
        ProxyCase{kProxy, "128.0.0.1", "443", "http://proxy.corp:3128"},
        // NO_PROXY: names cover themselves and their subdomains, on label boundaries.
        ProxyCase{WithDirect("grid.example"), "grid.example", "443", "direct"},
        ProxyCase{WithDirect("grid.example"), "API.Grid.Example.", "443", "direct"},
        ProxyCase{WithDirect("grid.example"), "othergrid.example", "443", "http://proxy.corp:3128"},
        ProxyCase{WithDirect(".grid.example"), "grid.example", "443", "direct"},
        ProxyCase{WithDirect("*.grid.example"), "a.b.grid.example", "443", "direct"},
        ProxyCase{WithDirect(" other.test , GRID.example "), "api.grid.example", "443", "direct"},
        ProxyCase{WithDirect("*"), "anything.example", "443", "direct"},
        ProxyCase{WithDirect(",,"), "api.grid.example", "443", "http://proxy.corp:3128"},
        ProxyCase{{{"HTTPS_PROXY", "proxy:1"}, {"no_proxy", "grid.example"}},
                  "api.grid.example",
                  "443",
                  "direct"},
        ProxyCase{{{"HTTPS_PROXY", "proxy:1"},
                   {"NO_PROXY", "other.example"},
                   {"no_proxy", "grid.example"}},
                  "api.grid.example",
                  "443",
                  "http://proxy:1"},
        // ... IP addresses and CIDR ranges cover addresses only.
        ProxyCase{WithDirect("10.0.0.7"), "10.0.0.7", "443", "direct"},
        ProxyCase{WithDirect("10.0.0.7"), "10.0.0.8", "443", "http://proxy.corp:3128"},
        ProxyCase{WithDirect("10.0.0.0/8"), "10.200.1.2", "443", "direct"},
        ProxyCase{WithDirect("10.0.0.0/8"), "11.0.0.1", "443", "http://proxy.corp:3128"},
        ProxyCase{WithDirect("10.0.0.0/8"), "ten.example", "443", "http://proxy.corp:3128"},
        ProxyCase{WithDirect("fd00::/8"), "fd12::5", "443", "direct"},
        ProxyCase{WithDirect("[2001:db8::1]"), "2001:db8:0::1", "443", "direct"},
        ProxyCase{WithDirect("2001:db8::1"), "2001:db8::1", "443", "direct"},
        ProxyCase{WithDirect("10.0.0.0/33"), "10.0.0.1", "443", "http://proxy.corp:3128"},
        // ... and a port limits an entry to that port.
        ProxyCase{WithDirect("grid.example:443"), "api.grid.example", "443", "direct"},
        ProxyCase{WithDirect("grid.example:8443"), "api.grid.example", "443",
                  "http://proxy.corp:3128"},
        ProxyCase{WithDirect("[2001:db8::1]:443"), "2001:db8::1", "443", "direct"},
        ProxyCase{WithDirect("[2001:db8::1]:80"), "2001:db8::1", "443", "http://proxy.corp:3128"}));

TEST(ProxyTest, AddressNeverShowsTheCredentials) {
  const Result<std::optional<Proxy>> proxy =
      Settings({{"HTTPS_PROXY", "http://user:secret@[fd00::1]:3128"}}).For("grid.example", "443");
  ASSERT_TRUE(proxy.ok() && proxy->has_value());
  EXPECT_EQ((*proxy)->credentials, "user:secret");
  EXPECT_EQ((*proxy)->Address(), "[fd00::1]:3128");
}

}  // namespace
}  // namespace nimbo::auth
