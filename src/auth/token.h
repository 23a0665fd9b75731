#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace nimbo::auth {

// An OAuth2 access token as the token endpoint granted it.
struct Token {
  std::string access_token;
  std::string token_type;
  std::string refresh_token;
  // When the access token stops working; none means it never expires.
  std::optional<std::chrono::system_clock::time_point> expiry;

  // The type as the authorization header spells it: "Bearer" when the server named none or
  // "bearer" in any case, "MAC" and "Basic" likewise, any other type as the server wrote it.
  std::string Type() const;
};

}  // namespace nimbo::auth
