/*
 * Copies the string and lowers each ASCII capital through AsciiToLower.
 */
#include "text/ascii.h"

namespace nimbo::text {

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiToLower(c);
  return out;
}

}  // namespace nimbo::text
