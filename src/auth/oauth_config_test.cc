#include "auth/oauth_config.h"

#include <gtest/gtest.h>

#include <string>

#include "auth_build_settings.h"

namespace nimbo::auth {
namespace {

TEST(OAuthConfigTest, DefaultUsesTheBuildSettings) {
  const OAuthConfig config = DefaultOauthConfig();
  EXPECT_EQ(config.client_id, NIMBO_BUILD_OAUTH_CLIENT_ID);
  EXPECT_EQ(config.auth_url, "https://" NIMBO_BUILD_AUTH_HOST "/auth/v1/authcode");
  EXPECT_EQ(config.token_url, "https://" NIMBO_BUILD_AUTH_HOST "/auth/v1/token");
  // Compared without printing: a failure must not show the secret. Held in a variable because
  // the setting is empty unless a build supplies one.
  const std::string secret = NIMBO_BUILD_OAUTH_CLIENT_SECRET;
  EXPECT_TRUE(config.client_secret == secret);
}

}  // namespace
}  // namespace nimbo::auth
