#pragma once

#include <string>

namespace nimbo::auth {

// The OAuth2 client as registered with the authorisation server. It asks for no scopes and
// has no redirect address: it only ever exchanges a refresh token for access tokens.
struct OAuthConfig {
  std::string client_id;
  std::string client_secret;  // never printed, logged or put into an error
  std::string auth_url;       // the authorisation-code endpoint, registered but not used here
  std::string token_url;
};

// The client of this build: its id and secret, and the endpoints on the build's
// authorisation host (https://<host>/auth/v1/authcode and https://<host>/auth/v1/token).
OAuthConfig DefaultOauthConfig();

}  // namespace nimbo::auth
