// Reads 32-bit integers and booleans; an integer that reads must read again from its decimal
// form, and every failure must explain itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/int_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto value = nimbo::text::ParseInt32(input); value.ok()) {
    const auto again = nimbo::text::ParseInt32(std::to_string(*value));
    if (!again.ok() || *again != *value) __builtin_trap();
  } else if (value.error().text().empty()) {
    __builtin_trap();
  }
  if (const auto flag = nimbo::text::ParseBool(input); !flag.ok() && flag.error().text().empty()) {
    __builtin_trap();
  }
  return 0;
}
