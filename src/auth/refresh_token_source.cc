#include "auth/refresh_token_source.h"

#include <vector>

#include "auth/basic_auth.h"
#include "auth/form_encoding.h"
#include "auth/token_response.h"
#include "base/result.h"

namespace nimbo::auth {

std::optional<AuthStyle> AuthStyleCache::Lookup(const std::string& token_url) const {
  std::lock_guard lock(mu_);
  auto it = styles_.find(token_url);
  if (it == styles_.end()) return std::nullopt;
  return it->second;
}

void AuthStyleCache::Remember(const std::string& token_url, AuthStyle style) {
  std::lock_guard lock(mu_);
  styles_[token_url] = style;
}

AuthStyleCache& AuthStyleCache::Process() {
  // Never destroyed, so a token request on another thread during exit still finds it.
  static AuthStyleCache* const kCache = new AuthStyleCache();
  return *kCache;
}

RefreshTokenSource::RefreshTokenSource(OAuthConfig config, std::string refresh_token,
                                       HttpsOptions https, Clock now, AuthStyleCache* styles)
    : config_(std::move(config)),
      https_(std::move(https)),
      now_(std::move(now)),
      styles_(styles),
      refresh_token_(std::move(refresh_token)) {}

Result<Token> RefreshTokenSource::GetToken() {
  std::lock_guard lock(mu_);
  if (refresh_token_.empty()) {
    return Error::New("oauth2: token expired and refresh token is not set");
  }
  const auto start = std::chrono::steady_clock::now();
  const std::optional<AuthStyle> known = styles_->Lookup(config_.token_url);
  AuthStyle style = known.value_or(AuthStyle::kInHeader);
  Result<HttpsResponse> response = Post(style, https_.timeout);
  if (!known && response.ok() && (response->status == 400 || response->status == 401)) {
    // The endpoint may want the client's credentials as form fields; try that in what is left
    // of the time, and with none left report the refusal.
    const auto left = https_.timeout - std::chrono::ceil<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start);
    if (left > std::chrono::milliseconds::zero()) {
      style = AuthStyle::kInParams;
      response = Post(style, left);
    }
  }
  if (!response.ok()) return response.error();
  Result<Token> answer = TokenFromResponse(*response, now_(), Secrets());
  if (!answer.ok()) return answer.error();
  if (!known) styles_->Remember(config_.token_url, style);
  Token token = *std::move(answer);
  if (token.refresh_token.empty()) {
    token.refresh_token = refresh_token_;
  } else {
    refresh_token_ = token.refresh_token;
  }
  return token;
}

std::vector<std::string> RefreshTokenSource::Secrets() const {
  return {config_.client_secret, refresh_token_, ClientCredentials()};
}

std::string RefreshTokenSource::ClientCredentials() const {
  return FormEscape(config_.client_id) + ":" + FormEscape(config_.client_secret);
}

Result<HttpsResponse> RefreshTokenSource::Post(AuthStyle style,
                                               std::chrono::milliseconds timeout) const {
  std::vector<std::pair<std::string, std::string>> fields = {{"grant_type", "refresh_token"},
                                                             {"refresh_token", refresh_token_}};
  std::vector<std::pair<std::string, std::string>> headers;
  if (style == AuthStyle::kInHeader) {
    headers.emplace_back("Authorization", BasicAuthorization(ClientCredentials()));
  } else {
    if (!config_.client_id.empty()) fields.emplace_back("client_id", config_.client_id);
    if (!config_.client_secret.empty()) fields.emplace_back("client_secret", config_.client_secret);
  }
  HttpsOptions https = https_;
  https.timeout = timeout;
  return HttpsPostForm(config_.token_url, headers, EncodeForm(fields), https);
}

}  // namespace nimbo::auth
