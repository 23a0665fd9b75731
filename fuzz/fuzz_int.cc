// Reads 32-bit integers and booleans; an integer that reads must read again from its decimal
// form, and every failure must explain itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/int_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto value = nimbo::text::ParseInt32(input, &error)) {
    const auto again = nimbo::text::ParseInt32(std::to_string(*value), &error);
    if (!again || *again != *value) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  error.clear();
  if (!nimbo::text::ParseBool(input, &error) && error.empty()) __builtin_trap();
  return 0;
}
