#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "auth/token.h"
#include "auth/token_source.h"
#include "base/error.h"
#include "base/result.h"

namespace nimbo::auth {

// How long before its expiry a token counts as expired, so that it does not run out on its
// way to the server.
inline constexpr std::chrono::seconds kExpiryMargin{10};

// Hands out the token it holds while that has an access token and is not within
// kExpiryMargin of its expiry (a token without expiry never expires); otherwise fetches one
// from `base` and keeps it. Concurrent callers wait for a single fetch.
class ReuseTokenSource final : public TokenSource {
 public:
  ReuseTokenSource(std::shared_ptr<TokenSource> base, Clock now);

  Result<Token> GetToken() override;

 private:
  const std::shared_ptr<TokenSource> base_;
  const Clock now_;
  std::mutex mu_;
  Token current_;  // guarded by mu_
};

}  // namespace nimbo::auth
