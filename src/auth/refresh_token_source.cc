#include "auth/refresh_token_source.h"

#include <openssl/evp.h>

#include <vector>

#include "auth/form_encoding.h"
#include "auth/token_response.h"
#include "base/result.h"

namespace nimbo::auth {
namespace {

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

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
  const std::optional<AuthStyle> known = styles_->Lookup(config_.token_url);
  Result<Token> answer = Request(known.value_or(AuthStyle::kInHeader), refresh_token_);
  if (!known) {
    AuthStyle worked = AuthStyle::kInHeader;
    if (!answer.ok()) {
      worked = AuthStyle::kInParams;
      answer = Request(worked, refresh_token_);
    }
    if (answer.ok()) styles_->Remember(config_.token_url, worked);
  }
  if (!answer.ok()) return answer.error();
  Token token = *std::move(answer);
  if (token.refresh_token.empty()) {
    token.refresh_token = refresh_token_;
  } else {
    refresh_token_ = token.refresh_token;
  }
  return token;
}

Result<Token> RefreshTokenSource::Request(AuthStyle style, const std::string& refresh_token) const {
  std::vector<std::pair<std::string, std::string>> fields = {{"grant_type", "refresh_token"},
                                                             {"refresh_token", refresh_token}};
  std::vector<std::pair<std::string, std::string>> headers;
  if (style == AuthStyle::kInHeader) {
    headers.emplace_back("Authorization", "Basic " + Base64(FormEscape(config_.client_id) + ":" +
                                                            FormEscape(config_.client_secret)));
  } else {
    if (!config_.client_id.empty()) fields.emplace_back("client_id", config_.client_id);
    if (!config_.client_secret.empty()) fields.emplace_back("client_secret", config_.client_secret);
  }
  Result<HttpsResponse> response =
      HttpsPostForm(config_.token_url, headers, EncodeForm(fields), https_);
  if (!response.ok()) return response.error();
  return TokenFromResponse(*response, now_());
}

}  // namespace nimbo::auth
