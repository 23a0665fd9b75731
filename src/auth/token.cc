/*
 * Chooses the authorization-header spelling of a token type by comparing it, ignoring case, with
 * three known types.
 */
#include "auth/token.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nimbo::auth {
namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  // The four-iterator std::equal also requires equal lengths, so "Bear" does not match "Bearer".
  // tolower gets unsigned char values so that bytes above 127 are valid input.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string Token::Type() const {
  // Examples: "bEaReR" gives "Bearer", "" gives "Bearer", and "DPoP" comes back as written.
  for (const char* canonical : {"Bearer", "MAC", "Basic"}) {
    if (EqualFold(token_type, canonical)) return canonical;
  }
  return token_type.empty() ? "Bearer" : token_type;
}

}  // namespace nimbo::auth
