/*
 * Checks that Token::Type gives the empty value and any casing of a known type word one canonical
 * spelling, and returns any other value, even with a trailing space or an extra letter, as given.
 */
#include "auth/token.h"

#include <gtest/gtest.h>

namespace nimbo::auth {
namespace {

TEST(TokenTest, TypeSpellsKnownTypesCanonicallyAndKeepsOthers) {
  const struct {
    const char* given;
    const char* want;
  } cases[] = {
      {"", "Bearer"},   {"bearer", "Bearer"},   {"BEARER", "Bearer"},   {"bEaReR", "Bearer"},
      {"mac", "MAC"},   {"Mac", "MAC"},         {"basic", "Basic"},     {"BASIC", "Basic"},
      {"DPoP", "DPoP"}, {"bearer ", "bearer "}, {"Bearerx", "Bearerx"},
  };
  for (const auto& c : cases) {
    Token token;
    token.token_type = c.given;
    EXPECT_EQ(token.Type(), c.want) << "token_type \"" << c.given << "\"";
  }
}

}  // namespace
}  // namespace nimbo::auth
