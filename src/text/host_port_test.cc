/*
 * Runs ParseHostPort over a table of endpoints that must be accepted or rejected, and checks on
 * two of them that the host comes back without brackets and the port as the digits given.
 */
#include "text/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbo::text {
namespace {

struct EndpointCase {
  std::string endpoint;
  bool valid;
};

// Each EndpointCase below becomes one test instance, and the endpoint is printed when the outcome
// differs from `valid`.
class ParseHostPortTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(ParseHostPortTest, AcceptsOnlyHostColonPort) {
  EXPECT_EQ(ParseHostPort(GetParam().endpoint).has_value(), GetParam().valid)
      << GetParam().endpoint;
}

TEST(ParseHostPort, SplitsTheHostWithoutBracketsFromThePort) {
  const std::optional<HostPort> v4 = ParseHostPort("127.0.0.1:9876");
  ASSERT_TRUE(v4.has_value());
  EXPECT_EQ(v4->host, "127.0.0.1");
  EXPECT_EQ(v4->port, "9876");
  const std::optional<HostPort> v6 = ParseHostPort("[::1]:443");
  ASSERT_TRUE(v6.has_value());
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, "443");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseHostPortTest,
    ::testing::Values(
        // Host names, IPv4 and bracketed IPv6 addresses, ports 1 to 65535.
        EndpointCase{"127.0.0.1:9876", true}, EndpointCase{"localhost:1", true},
        EndpointCase{"api.example-host.test:65535", true}, EndpointCase{"my_host.:443", true},
        EndpointCase{"[::1]:9876", true}, EndpointCase{"[::]:80", true},
        EndpointCase{"[2001:db8:0:0:0:0:2:1]:443", true},
        EndpointCase{"[::ffff:127.0.0.1]:9876", true}, EndpointCase{"127.0.0.1:09876", true},
        // Ports out of range or not decimal.
        EndpointCase{"127.0.0.1:75412", false}, EndpointCase{"127.0.0.1:65536", false},
        EndpointCase{"127.0.0.1:0", false}, EndpointCase{"127.0.0.1:", false},
        EndpointCase{"127.0.0.1", false}, EndpointCase{"127.0.0.1:-1", false},
        EndpointCase{"127.0.0.1:+80", false}, EndpointCase{"127.0.0.1:0x50", false},
        EndpointCase{"127.0.0.1:4294977172", false},
        // Anything around host:port.
        EndpointCase{"127.0.0.1:9876 ", false}, EndpointCase{" 127.0.0.1:9876", false},
        EndpointCase{"127.0.0.1:9876/x", false}, EndpointCase{"dns:///localhost:9876", false},
        EndpointCase{"http://localhost:9876", false},
        // Malformed hosts.
        EndpointCase{":9876", false}, EndpointCase{"256.0.0.1:9876", false},
        EndpointCase{"1.2.3:9876", false}, EndpointCase{"-host:1", false},
        EndpointCase{"host-:1", false}, EndpointCase{"a..b:1", false},
        EndpointCase{"ho st:1", false}, EndpointCase{"::1:9876", false},
        EndpointCase{"[::1:9876", false}, EndpointCase{"[1::2::3]:1", false},
        EndpointCase{"[fe80::1%eth0]:1", false}, EndpointCase{"[1:2:3:4:5:6:7:8:9]:1", false},
        EndpointCase{"[12345::]:1", false}, EndpointCase{"[127.0.0.1]:1", false}));

}  // namespace
}  // namespace nimbo::text
