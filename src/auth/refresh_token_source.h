#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/https_post.h"
#include "auth/oauth_config.h"
#include "auth/token_source.h"
#include "base/result.h"

namespace nimbo::auth {

// How the client proves its identity to the token endpoint.
enum class AuthStyle {
  kInHeader,  // HTTP Basic authentication
  kInParams,  // client_id and client_secret form fields
};

// The style each token endpoint accepted, learned on first use and kept for the process.
class AuthStyleCache {
 public:
  std::optional<AuthStyle> Lookup(const std::string& token_url) const;
  void Remember(const std::string& token_url, AuthStyle style);

  static AuthStyleCache& Process();

 private:
  mutable std::mutex mu_;
  std::map<std::string, AuthStyle> styles_;  // guarded by mu_
};

// Fetches a new token on every call with the refresh-token grant. The client authenticates
// with HTTP Basic first and, if the endpoint refuses that with 400 or 401, again with form
// fields; the style that worked is remembered in `styles` for the token URL. A request that got
// no answer is not repeated, since it may have reached the endpoint. `https.timeout` bounds the
// whole exchange, both requests together. A refresh token that the endpoint hands back
// replaces the one in use, in memory only.
class RefreshTokenSource final : public TokenSource {
 public:
  RefreshTokenSource(OAuthConfig config, std::string refresh_token, HttpsOptions https, Clock now,
                     AuthStyleCache* styles = &AuthStyleCache::Process());

  Result<Token> GetToken() override;

 private:
  Result<HttpsResponse> Post(AuthStyle style, std::chrono::milliseconds timeout) const;
  // "id:secret", each form-encoded, as HTTP Basic authentication sends them.
  std::string ClientCredentials() const;
  // What a request carries that no error may show.
  std::vector<std::string> Secrets() const;

  const OAuthConfig config_;
  const HttpsOptions https_;
  const Clock now_;
  AuthStyleCache* const styles_;
  std::mutex mu_;
  std::string refresh_token_;  // guarded by mu_
};

}  // namespace nimbo::auth
