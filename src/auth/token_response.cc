/*
 * Turns the token endpoint's HTTP answer into a Token or an error. The body is parsed once without
 * exceptions, then every field is read through TextField or ExpiresIn, which leave the reason for
 * a bad field in one shared string. The error is chosen in a fixed order: an unparsable body or
 * bad field, then an "error" field, then a non-2xx status, then a missing access token. Server
 * text in an error goes through ResponseExcerpt with the secrets, plus any access token found in
 * the body.
 */
#include "auth/token_response.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "auth/response_excerpt.h"
#include "base/result.h"
#include "base/time_arithmetic.h"
#include "text/go_quote.h"

namespace nimbo::auth {
namespace {

using nlohmann::json;

// The text field `key`, or nullopt (with *why set) when present with another type.
std::optional<std::string> TextField(const json& body, const char* key, std::string* why) {
  // Absent and null both read as the empty string, which the caller treats as not set.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::string();
  if (!it->is_string()) {
    *why = fmt::format("field {} holds {} instead of a string", key, it->type_name());
    return std::nullopt;
  }
  return it->get<std::string>();
}

// expires_in in seconds: a whole number, or a text holding one; capped at 2^31-1.
std::optional<long long> ExpiresIn(const json& body, std::string* why) {
  auto it = body.find("expires_in");
  // Absent or null gives 0, which TokenFromResponse turns into no expiry.
  if (it == body.end() || it->is_null()) return 0;
  long long seconds = 0;
  if (it->is_number_integer()) {
    // An unsigned value above LLONG_MAX would not fit get<long long>, so it is held at LLONG_MAX
    // before the cap below.
    seconds = it->is_number_unsigned() && it->get<unsigned long long>() > LLONG_MAX
                  ? LLONG_MAX
                  : it->get<long long>();
  } else if (it->is_string()) {
    const std::string text = it->get<std::string>();
    size_t used = 0;
    try {
      // stoll throws when there are no digits or the value is beyond long long; both cases leave
      // `used` at 0. Trailing text, as in "120s", leaves `used` short of the size.
      seconds = std::stoll(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // The empty check is needed because for "" `used` stays 0, which equals the size.
    if (text.empty() || used != text.size()) {
      *why = fmt::format("expires_in {} is not a whole number", text::Quote(text));
      return std::nullopt;
    }
  } else {
    *why = fmt::format("expires_in holds {} instead of a whole number", it->dump());
    return std::nullopt;
  }
  // Only the top is capped: 99999999999 becomes 2147483647. A negative count passes through and
  // gives an expiry in the past.
  return std::min<long long>(seconds, INT_MAX);
}

}  // namespace

Result<Token> TokenFromResponse(const HttpsResponse& response,
                                std::chrono::system_clock::time_point now,
                                const std::vector<std::string>& secrets) {
  const bool failed = response.status < 200 || response.status > 299;
  // The list is a copy because an access token found in the body is added to it below.
  std::vector<std::string> hidden = secrets;
  const auto excerpt = [&hidden](std::string_view text) { return ResponseExcerpt(text, hidden); };
  const auto status_error = [&] {
    return Error::Format("oauth2: cannot fetch token: {}\nResponse: {}", response.StatusText(),
                         excerpt(response.body));
  };
  // With exceptions off, invalid JSON yields a discarded value instead of throwing.
  json body = json::parse(response.body, nullptr, /*allow_exceptions=*/false);
  // The body "null" becomes an empty object, so it ends in "missing access_token".
  if (body.is_null()) body = json::object();  // a JSON null sets no field
  std::string why = body.is_discarded() ? "the body is not JSON" : "the body is not a JSON object";
  const auto unparsable = [&] {
    // A non-2xx status outranks the parse reason: an HTML error page reports the status and a body
    // excerpt.
    return failed ? status_error() : Error::New("oauth2: cannot parse json: " + why);
  };
  if (!body.is_object()) return unparsable();

  // Every field is read before the check, so `why` keeps the reason of the last bad field.
  // Example: {"access_token":5} gives "field access_token holds number instead of a string".
  const auto code = TextField(body, "error", &why);
  const auto description = TextField(body, "error_description", &why);
  const auto uri = TextField(body, "error_uri", &why);
  const auto access = TextField(body, "access_token", &why);
  const auto type = TextField(body, "token_type", &why);
  const auto refresh = TextField(body, "refresh_token", &why);
  const auto expires_in = ExpiresIn(body, &why);
  if (!code || !description || !uri || !access || !type || !refresh || !expires_in) {
    return unparsable();
  }
  // An access token that came with a failure is hidden wherever else the answer repeats it.
  if (!access->empty()) hidden.push_back(*access);
  // An error field outranks both the status and any token: a 200 answer carrying error "slow_down"
  // and an access token still fails.
  if (!code->empty()) {
    std::string text = "oauth2: " + text::Quote(excerpt(*code));
    if (!description->empty()) text += " " + text::Quote(excerpt(*description));
    if (!uri->empty()) text += " " + text::Quote(excerpt(*uri));
    return Error::New(std::move(text));
  }
  if (failed) return status_error();
  if (access->empty()) return Error::New("oauth2: server response missing access_token");
  Token token;
  token.access_token = *access;
  token.token_type = *type;
  token.refresh_token = *refresh;
  // Zero means no expiry. SaturatingAdd keeps an extreme count at the clock's limits instead of
  // wrapping.
  if (*expires_in != 0) token.expiry = SaturatingAdd(now, std::chrono::seconds(*expires_in));
  return token;
}

}  // namespace nimbo::auth
