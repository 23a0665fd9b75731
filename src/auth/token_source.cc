#include "auth/token_source.h"

#include <algorithm>

#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "auth/slash_path.h"
#include "base/file_read.h"
#include "base/result.h"

namespace nimbo::auth {

std::string LocalRefreshTokenFilePath(const EnvLookup& getenv, bool windows) {
  const std::string dir = getenv(windows ? "LOCALAPPDATA" : "HOME").value_or("");
  return JoinSlashPath(dir, ".corvane/oauth2/oauth2_refresh_token");
}

Result<std::shared_ptr<TokenSource>> TokenSourceFromWellKnownLocation(
    const Io& io, const OAuthConfig& config, std::chrono::nanoseconds request_timeout) {
  Result<std::string> refresh_token = ReadWholeFile(LocalRefreshTokenFilePath(io.getenv));
  if (!refresh_token.ok()) {
    return Error::Format(
        "no local refresh token found; please run `gridctl auth login` to retrieve a copy: {}",
        refresh_token.error().text());
  }
  HttpsOptions https;
  https.roots_file = io.getenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH").value_or("");
  https.timeout = std::chrono::ceil<std::chrono::milliseconds>(std::clamp<std::chrono::nanoseconds>(
      request_timeout, std::chrono::nanoseconds::zero(), kMaxTokenRequestTime));
  auto refreshing =
      std::make_shared<RefreshTokenSource>(config, *std::move(refresh_token), https, io.now);
  return std::shared_ptr<TokenSource>(
      std::make_shared<ReuseTokenSource>(std::move(refreshing), io.now));
}

}  // namespace nimbo::auth
