// A process manager or container runtime may hand the tool more than a thousand open
// descriptors, so that its own sockets are numbered above 1023, beyond what select's fixed-size
// sets can hold (the fortified C library aborts the program on such a set). Both name lookups
// and connections must work there as anywhere.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "auth/host_resolver.h"
#include "e2e/process.h"
#include "support/fake_dns_server.h"
#include "support/local_ports.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;

constexpr int kInherited = 1100;

class ManyDescriptorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlim_t wanted = kInherited + 256;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
      GTEST_SKIP() << "the hard limit of open files (" << limit.rlim_max << ") is below " << wanted;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur < wanted) {
      saved_ = limit;
      limit.rlim_cur = wanted;
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    // Inherited by the children: no close-on-exec.
    for (int i = 0; i < kInherited; ++i) {
      const int fd = open("/dev/null", O_RDONLY);
      ASSERT_GE(fd, 0) << "descriptor " << i;
      open_.push_back(fd);
    }
    ASSERT_GE(open_.back(), 1024);
  }

  void TearDown() override {
    for (const int fd : open_) close(fd);
    if (saved_) setrlimit(RLIMIT_NOFILE, &*saved_);
  }

  std::vector<int> open_;
  std::optional<rlimit> saved_;
};

TEST_F(ManyDescriptorsTest, ANameIsLookedUpWithSocketsNumberedAbove1023) {
  const FakeDnsServer dns("192.0.2.9");
  const auto addresses =
      auth::ResolveHost("proxy.nimbo.test",
                        std::chrono::steady_clock::now() + std::chrono::seconds(10), dns.server());
  ASSERT_TRUE(addresses.ok()) << addresses.error().text();
  ASSERT_EQ(addresses->size(), 1u);
  EXPECT_EQ(addresses->front().to_string(), "192.0.2.9");
}

TEST_F(ManyDescriptorsTest, ACloudCommandReportsARefusedProxyAsUsual) {
  const TempDir home;
  home.Write(".corvane/oauth2/oauth2_refresh_token", "rt");
  const std::string proxy = "127.0.0.1:" + std::to_string(ClosedLocalPort());
  ProcessOptions options;
  options.env["HOME"] = home.path();
  options.env["HTTPS_PROXY"] = "http://" + proxy;
  options.env["NO_PROXY"] = std::nullopt;
  options.env["no_proxy"] = std::nullopt;
  options.env["SSL_CERT_FILE"] = TestCertificates::Trusted().ca_file();

  const ProcessResult r =
      RunNimbo({"alpha", "deployment", "list", "-p", "my_project", "--cloud"}, options);

  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("Encountered connection error: status code Unauthenticated: "
                               "transport: Post \""));
  EXPECT_THAT(r.out, HasSubstr("\": proxyconnect tcp: dial tcp " + proxy +
                               ": connect: connection refused (error 4)"));
}

}  // namespace
}  // namespace nimbo::testing
