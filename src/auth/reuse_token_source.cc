/*
 * The validity check and fetch run under one lock: the held token is reused while valid, otherwise
 * base is asked and only a success is kept.
 */
#include "auth/reuse_token_source.h"

#include "base/time_arithmetic.h"

namespace nimbo::auth {

ReuseTokenSource::ReuseTokenSource(std::shared_ptr<TokenSource> base, Clock now)
    : base_(std::move(base)), now_(std::move(now)) {}

Result<Token> ReuseTokenSource::GetToken() {
  std::lock_guard lock(mu_);
  const bool valid = !current_.access_token.empty() &&
                     (!current_.expiry || now_() < SaturatingAdd(*current_.expiry, -kExpiryMargin));
  if (valid) return current_;
  Result<Token> fresh = base_->GetToken();
  // A failure keeps the old token, so the next call fetches again.
  if (fresh.ok()) current_ = *fresh;
  return fresh;
}

}  // namespace nimbo::auth
