#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo::auth {

// The longest excerpt of a token endpoint's text that an error message shows, in bytes.
inline constexpr std::size_t kMaxExcerptBytes = 300;

// Literal secrets shorter than this are left to the other rules of ResponseExcerpt: searched
// for anywhere, they would match ordinary words.
inline constexpr std::size_t kMinLiteralSecretBytes = 8;

// A token endpoint's text made fit for an error message. Since the endpoint, or a gateway in
// front of it, may echo the request or a token, these are replaced by [redacted]:
// - each of `secrets` (the client secret, the refresh token, an access token, the client's
//   "id:secret" credentials) of at least kMinLiteralSecretBytes, wherever it appears, as it is,
//   without surrounding white space, percent-encoded (upper- or lower-case hex, or as a form
//   encodes it), in base64 and escaped as in a JSON string;
// - the value of an Authorization or Proxy-Authorization header or field;
// - the values of refresh_token, access_token, client_secret and id_token, wherever the text
//   names one (as a JSON member, a form field or "name: value");
// - the credential after "Basic" or "Bearer", unless it is a plain word ("Bearer token") or
//   an auth-param ("Bearer realm=...").
// Names match in any case. A text longer than kMaxExcerptBytes after that is cut at a character
// boundary, ending in " ... (N more bytes)".
std::string ResponseExcerpt(std::string_view text, const std::vector<std::string>& secrets = {});

}  // namespace nimbo::auth
