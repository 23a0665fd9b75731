#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo::auth {

// The longest excerpt of a token endpoint's text that an error message shows, in bytes.
inline constexpr std::size_t kMaxExcerptBytes = 300;

// A token endpoint's text made fit for an error message: the values of refresh_token,
// access_token, client_secret and id_token, wherever the text names one (as a JSON member, a
// form field or "name: value"), are replaced by [redacted], since a gateway may echo the request
// or a token; and a text longer than kMaxExcerptBytes is cut at a character boundary, ending
// in " ... (N more bytes)".
std::string ResponseExcerpt(std::string_view text);

}  // namespace nimbo::auth
