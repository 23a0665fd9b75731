// The names of both connections are resolved the way gRPC resolves them, without the C
// library's NSS modules: this test program is linked statically, as nimbo is, and after a
// cloud call to "localhost" (a name of the hosts file) no shared object is mapped into it.
#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "client/connection.h"
#include "support/fake_grpc_server.h"
#include "support/fake_token_endpoint.h"
#include "support/test_certificates.h"

namespace nimbo::testing {
namespace {

// The lines of /proc/self/maps that map a shared object.
std::vector<std::string> MappedSharedObjects() {
  std::vector<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t so = line.find(".so");
    if (so != std::string::npos && (so + 3 == line.size() || line[so + 3] == '.')) {
      found.push_back(line);
    }
  }
  return found;
}

TEST(StaticResolverTest, ACloudCallToANameFromTheHostsFileLoadsNoSharedObject) {
  ASSERT_THAT(MappedSharedObjects(), ::testing::IsEmpty()) << "the test must be linked statically";
  FakeTokenEndpoint endpoint;
  FakeGrpcServer server(FakeGrpcServer::Transport::kTls);  // serves as localhost:<port>
  server.HandleUnary<google::protobuf::StringValue, google::protobuf::StringValue>(
      "/nimbo.test.Echo/Echo", [](const google::protobuf::StringValue&,
                                  google::protobuf::StringValue*) { return grpc::Status::OK; });
  auth::OAuthConfig config;
  config.token_url = "https://localhost:" + std::to_string(endpoint.port()) + "/auth/v1/token";
  auth::HttpsOptions https;
  https.roots_file = TestCertificates::Trusted().ca_file();
  auto now = [] { return std::chrono::system_clock::now(); };
  auto tokens = std::make_shared<auth::ReuseTokenSource>(
      std::make_shared<auth::RefreshTokenSource>(config, "refresh", https, now), now);
  Result<std::shared_ptr<client::Connection>> connection =
      client::Dial({server.target(), true, tokens, "nimbo/1", https.roots_file, {}});
  ASSERT_TRUE(connection.ok()) << connection.error().text();

  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  google::protobuf::StringValue request, response;
  const Error err = (*connection)->Call("/nimbo.test.Echo/Echo", &ctx, request, &response);

  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(endpoint.requests().size(), 1u);
  EXPECT_THAT(MappedSharedObjects(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace nimbo::testing
