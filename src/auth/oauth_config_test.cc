#include "auth/oauth_config.h"

#include <gtest/gtest.h>

#include "auth_build_settings.h"

namespace nimbo::auth {
namespace {

TEST(OAuthConfigTest, DefaultUsesTheBuildSettings) {
  const OAuthConfig config = DefaultOauthConfig();
  EXPECT_EQ(config.client_id, NIMBO_BUILD_OAUTH_CLIENT_ID);
  EXPECT_EQ(config.auth_url, "https://" NIMBO_BUILD_AUTH_HOST "/auth/v1/authcode");
  EXPECT_EQ(config.token_url, "https://" NIMBO_BUILD_AUTH_HOST "/auth/v1/token");
  // Compared without printing: a failure must not show the secret.
  EXPECT_TRUE(config.client_secret == NIMBO_BUILD_OAUTH_CLIENT_SECRET);
}

}  // namespace
}  // namespace nimbo::auth
