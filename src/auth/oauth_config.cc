#include "auth/oauth_config.h"

#include "auth_build_settings.h"

namespace nimbo::auth {

OAuthConfig DefaultOauthConfig() {
  const std::string host = NIMBO_BUILD_AUTH_HOST;
  return OAuthConfig{
      .client_id = NIMBO_BUILD_OAUTH_CLIENT_ID,
      .client_secret = NIMBO_BUILD_OAUTH_CLIENT_SECRET,
      .auth_url = "https://" + host + "/auth/v1/authcode",
      .token_url = "https://" + host + "/auth/v1/token",
  };
}

}  // namespace nimbo::auth
