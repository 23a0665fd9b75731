/*
 * Builds error texts from errno values: lower-cased for path errors, and a fixed text when a
 * failed write left errno at zero.
 */
#include "base/system_error_text.h"

#include <cctype>
#include <cstring>

namespace nimbo {

std::string LowerFirst(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string ErrnoText(int err) { return LowerFirst(std::strerror(err)); }

std::string WriteFailureText(int err) {
  return err != 0 ? std::strerror(err) : "the stream refused the write";
}

}  // namespace nimbo
