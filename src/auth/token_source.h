#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "auth/oauth_config.h"
#include "auth/token.h"
#include "base/error.h"
#include "base/io.h"
#include "base/platform.h"
#include "base/result.h"
#include "base/user_home.h"

namespace nimbo::auth {

// Hands out access tokens. Implementations are safe for concurrent use.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  virtual Result<Token> GetToken() = 0;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
// The user's home directory from the system's user database, or nullopt.
using HomeLookup = std::function<std::optional<std::string>()>;
using Clock = std::function<std::chrono::system_clock::time_point()>;

// Where gridctl leaves the refresh token: $HOME (on Windows %LOCALAPPDATA%) joined with
// ".corvane/oauth2/oauth2_refresh_token" as a slash-separated path, so a Windows directory
// keeps its backslashes. When the variable is empty or unset, Windows looks relative to the
// working directory; other systems take the home directory from `home_of_user` and fail when
// it names none, for the working directory may belong to someone else.
Result<std::string> LocalRefreshTokenFilePath(const EnvLookup& getenv, bool windows = kWindows,
                                              const HomeLookup& home_of_user = HomeOfCurrentUser);

// A refresh token is a few hundred bytes; a refresh-token file larger than this is refused.
inline constexpr std::size_t kMaxRefreshTokenBytes = 64 << 10;

// The tool's token source: the refresh token is the whole refresh-token file, byte for byte;
// tokens come from `config`'s token endpoint and are reused until 10 seconds before they
// expire. Fails when the file cannot be read, is not a regular file or is larger than
// kMaxRefreshTokenBytes:
// "no local refresh token found; please run `gridctl auth login` to retrieve a copy: <why>".
// The HTTPS client trusts the certificate authorities that TrustedRootsFile names and sends
// `user_agent` (none when empty).
// Each token request, with its fallback, ends within `request_timeout`, and never takes more
// than kMaxTokenRequestTime; a time-out at or below zero has passed already.
inline constexpr std::chrono::seconds kMaxTokenRequestTime{60};
Result<std::shared_ptr<TokenSource>> TokenSourceFromWellKnownLocation(
    const Io& io, const OAuthConfig& config = DefaultOauthConfig(),
    std::chrono::nanoseconds request_timeout = kMaxTokenRequestTime,
    const std::string& user_agent = "");

}  // namespace nimbo::auth
