#include "auth/reuse_token_source.h"

namespace nimbo::auth {

ReuseTokenSource::ReuseTokenSource(std::shared_ptr<TokenSource> base, Clock now)
    : base_(std::move(base)), now_(std::move(now)) {}

std::pair<Token, Error> ReuseTokenSource::GetToken() {
  std::lock_guard lock(mu_);
  const bool valid = !current_.access_token.empty() &&
                     (!current_.expiry || now_() < *current_.expiry - kExpiryMargin);
  if (valid) return {current_, Error()};
  auto [fresh, err] = base_->GetToken();
  if (err) return {Token(), err};
  current_ = fresh;
  return {std::move(fresh), Error()};
}

}  // namespace nimbo::auth
