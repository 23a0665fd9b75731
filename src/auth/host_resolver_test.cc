#include "auth/host_resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_dns_server.h"

namespace nimbo::auth {
namespace {

using namespace std::chrono_literals;
using testing::FakeDnsServer;

std::vector<std::string> Texts(const std::vector<boost::asio::ip::address>& addresses) {
  std::vector<std::string> texts;
  for (const auto& address : addresses) texts.push_back(address.to_string());
  return texts;
}

// The DNS servers named are the only ones asked; a silent one stands for a network whose DNS
// never answers, where an address must still work at once.
TEST(ResolveHostTest, AnAddressIsItselfAndNoQueryIsSent) {
  const struct {
    const char* host;
    const char* want;
  } cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"10.20.30.40", "10.20.30.40"},
      {"::1", "::1"},
      {"[::1]", "::1"},
      {"[2001:db8::7]", "2001:db8::7"},
      {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
  };
  FakeDnsServer silent;
  for (const auto& c : cases) {
    const auto addresses =
        ResolveHost(c.host, std::chrono::steady_clock::now() + 5s, silent.server());
    ASSERT_TRUE(addresses.ok()) << c.host << ": " << addresses.error().text();
    EXPECT_THAT(Texts(*addresses), ::testing::ElementsAre(c.want)) << c.host;
  }
  EXPECT_EQ(silent.queries(), 0);
}

// "[10.0.0.1]" is no address (brackets hold IPv6 alone), so it is asked for as a name.
TEST(ResolveHostTest, ANameIsAskedOfTheDnsServers) {
  for (const char* host : {"proxy.nimbo.test", "[10.0.0.1]"}) {
    FakeDnsServer dns("192.0.2.55");
    const auto addresses = ResolveHost(host, std::chrono::steady_clock::now() + 10s, dns.server());
    ASSERT_TRUE(addresses.ok()) << host << ": " << addresses.error().text();
    EXPECT_THAT(Texts(*addresses), ::testing::ElementsAre("192.0.2.55")) << host;
    EXPECT_GT(dns.queries(), 0) << host;
  }
}

// Only the outcome is checked here, not that the query arrived: on a loaded machine the 300 ms
// can pass before the silent server's thread has read it (or before it is sent at all).
TEST(ResolveHostTest, ASilentDnsEndsTheLookupAtTheDeadline) {
  for (const char* host : {"proxy.nimbo.test", "[10.0.0.1]"}) {
    FakeDnsServer silent;
    const auto addresses =
        ResolveHost(host, std::chrono::steady_clock::now() + 300ms, silent.server());
    ASSERT_FALSE(addresses.ok()) << host;
    EXPECT_EQ(addresses.error().text(), "no answer in time") << host;
  }
}

}  // namespace
}  // namespace nimbo::auth
