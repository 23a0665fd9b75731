#include "auth/trusted_roots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace nimbo::auth {
namespace {

auto Env(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TrustedRootsFileTest, SslCertFileFirstThenTheSystemsBundle) {
  EXPECT_EQ(TrustedRootsFile(Env({{"SSL_CERT_FILE", "/my/ca.pem"}})), "/my/ca.pem");
  // gRPC's own variable is not part of the rule.
  const std::string system_bundle = TrustedRootsFile(Env({}));
  EXPECT_EQ(TrustedRootsFile(Env({{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", "/grpc/ca.pem"}})),
            system_bundle);
  EXPECT_EQ(TrustedRootsFile(Env({{"SSL_CERT_FILE", ""}})), system_bundle);
  if (!system_bundle.empty()) {
    EXPECT_TRUE(std::filesystem::is_regular_file(system_bundle));
  }
}

}  // namespace
}  // namespace nimbo::auth
