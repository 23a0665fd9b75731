#pragma once

#include <string>
#include <string_view>

namespace nimbo::auth {

// The value of an Authorization or Proxy-Authorization header for HTTP Basic authentication:
// "Basic " and `credentials` ("user:password") in base64.
std::string BasicAuthorization(std::string_view credentials);

}  // namespace nimbo::auth
