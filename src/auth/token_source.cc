/*
 * Builds the tool's token source. It finds the refresh-token file, reads it whole up to a size
 * cap, and then wraps a RefreshTokenSource, which fetches tokens over HTTPS, inside a
 * ReuseTokenSource, which keeps them. A failed path lookup and a failed read both end in the same
 * "no local refresh token" message. The trusted roots, proxies and user agent for HTTPS come from
 * the same environment lookup, and the time-out is clamped to the allowed range.
 */
#include "auth/token_source.h"

#include <algorithm>

#include "auth/proxy_settings.h"
#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "auth/slash_path.h"
#include "auth/trusted_roots.h"
#include "base/file_read.h"
#include "base/result.h"

namespace nimbo::auth {
namespace {

// The file's content, or why it cannot be the refresh token: a FIFO or a device there is
// refused without waiting on it or reading it.
Result<std::string> ReadRefreshTokenFile(const std::string& path) {
  // Reading one byte past the cap detects an oversized file without reading all of it. A file of
  // 65536 bytes is accepted, one of 65537 is refused.
  Result<std::string> content =
      ReadFileHead(path, kMaxRefreshTokenBytes + 1, FileKinds::kRegularOnly);
  if (content.ok() && content->size() > kMaxRefreshTokenBytes) {
    return Error::Format("{} is larger than {} bytes", path, kMaxRefreshTokenBytes);
  }
  return content;
}

}  // namespace

Result<std::string> LocalRefreshTokenFilePath(const EnvLookup& getenv, bool windows,
                                              const HomeLookup& home_of_user) {
  constexpr char kRelative[] = ".corvane/oauth2/oauth2_refresh_token";
  // An unset variable and an empty one both become "".
  std::string dir = getenv(windows ? "LOCALAPPDATA" : "HOME").value_or("");
  // On Windows an empty `dir` falls through: JoinSlashPath then returns the relative path alone,
  // which resolves against the working directory.
  if (dir.empty() && !windows) {
    dir = home_of_user().value_or("");
    if (dir.empty()) {
      return Error::New(
          "cannot find the home directory: HOME is not set and the password database names "
          "none for this user");
    }
  }
  return JoinSlashPath(dir, kRelative);
}

Result<std::shared_ptr<TokenSource>> TokenSourceFromWellKnownLocation(
    const Io& io, const OAuthConfig& config, std::chrono::nanoseconds request_timeout,
    const std::string& user_agent) {
  const Result<std::string> path = LocalRefreshTokenFilePath(io.getenv);
  // A path error is passed on as the read error, so both appear after the same prefix.
  Result<std::string> refresh_token =
      path.ok() ? ReadRefreshTokenFile(*path) : Result<std::string>(path.error());
  if (!refresh_token.ok()) {
    return Error::Format(
        "no local refresh token found; please run `gridctl auth login` to retrieve a copy: {}",
        refresh_token.error().text());
  }
  HttpsOptions https;
  https.roots_file = TrustedRootsFile(io.getenv);
  https.proxies = ProxySettings::FromEnvironment(io.getenv);
  https.user_agent = user_agent;
  // Negative time-outs become 0 and longer ones become 60 s. Rounding up keeps a small positive
  // time-out, such as 1 ns, from turning into 0 ms.
  https.timeout = std::chrono::ceil<std::chrono::milliseconds>(std::clamp<std::chrono::nanoseconds>(
      request_timeout, std::chrono::nanoseconds::zero(), kMaxTokenRequestTime));
  auto refreshing =
      std::make_shared<RefreshTokenSource>(config, *std::move(refresh_token), https, io.now);
  // The explicit upcast gives the Result its exact element type, shared_ptr<TokenSource>.
  return std::shared_ptr<TokenSource>(
      std::make_shared<ReuseTokenSource>(std::move(refreshing), io.now));
}

}  // namespace nimbo::auth
