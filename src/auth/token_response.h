#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "auth/https_post.h"
#include "auth/token.h"
#include "base/error.h"
#include "base/result.h"

namespace nimbo::auth {

// Reads the token endpoint's answer to a grant (RFC 6749 section 5, JSON body): the token,
// whose expiry is `now` plus expires_in seconds (none when expires_in is absent or 0), or the
// error the answer stands for:
// - an "error" field, whatever the status: oauth2: "<error>" "<error_description>"
//   "<error_uri>" (each quoted, the last two only when present);
// - any other status outside 2xx: oauth2: cannot fetch token: <status>\nResponse: <body>;
// - a 2xx body that is no token response: oauth2: cannot parse json: <reason>;
// - no access token: oauth2: server response missing access_token;
// where the texts of the endpoint appear as ResponseExcerpt shows them, hiding `secrets` (what
// the request carried) and any access token the body holds.
Result<Token> TokenFromResponse(const HttpsResponse& response,
                                std::chrono::system_clock::time_point now,
                                const std::vector<std::string>& secrets = {});

}  // namespace nimbo::auth
