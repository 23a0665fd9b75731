// Reads durations; whatever reads must print back to text that reads as the same value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/duration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto parsed = nimbo::text::ParseDuration(input);
  if (!parsed.ok()) {
    if (parsed.error().text().empty()) __builtin_trap();
    return 0;
  }
  const auto again = nimbo::text::ParseDuration(nimbo::text::FormatDuration(*parsed));
  if (!again.ok() || *again != *parsed) __builtin_trap();
  return 0;
}
