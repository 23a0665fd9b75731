// Escapes arbitrary bytes as a JSON string; whatever comes out must parse as one JSON string and,
// for well-formed UTF-8 input, give back exactly the input.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "text/json_writer.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string escaped = nimbo::text::EscapeJsonString(input);
  const nlohmann::json parsed = nlohmann::json::parse(escaped, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_string()) __builtin_trap();
  const bool valid = nimbo::text::IsValidUtf8(input);
  if (valid && parsed.get_ref<const std::string&>() != input) __builtin_trap();
  // Bad bytes become U+FFFD, one each, so the character counts agree.
  if (nimbo::text::RuneCount(parsed.get_ref<const std::string&>()) !=
      nimbo::text::RuneCount(input)) {
    __builtin_trap();
  }
  return 0;
}
