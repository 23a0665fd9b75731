#include "auth/token_source.h"

#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "auth/slash_path.h"
#include "base/file_read.h"

namespace nimbo::auth {

std::string LocalRefreshTokenFilePath(const EnvLookup& getenv, bool windows) {
  const std::string dir = getenv(windows ? "LOCALAPPDATA" : "HOME").value_or("");
  return JoinSlashPath(dir, ".corvane/oauth2/oauth2_refresh_token");
}

std::pair<std::shared_ptr<TokenSource>, Error> TokenSourceFromWellKnownLocation(
    const Io& io, const OAuthConfig& config) {
  auto [refresh_token, err] = ReadWholeFile(LocalRefreshTokenFilePath(io.getenv));
  if (err) {
    return {nullptr, Error::Format("no local refresh token found; please run `gridctl auth "
                                   "login` to retrieve a copy: {}",
                                   err.text())};
  }
  HttpsOptions https;
  https.roots_file = io.getenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH").value_or("");
  auto refreshing =
      std::make_shared<RefreshTokenSource>(config, std::move(refresh_token), https, io.now);
  return {std::make_shared<ReuseTokenSource>(std::move(refreshing), io.now), Error()};
}

}  // namespace nimbo::auth
