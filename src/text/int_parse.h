#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbo::text {

// Reads a signed 32-bit integer: an optional sign, then decimal digits, or digits after a
// base prefix 0x/0X (hexadecimal), 0o/0O or a bare leading 0 (octal), 0b/0B (binary);
// underscores may separate digits (and follow a base prefix). On failure returns nullopt and
// sets *error to `strconv.ParseInt: parsing "<s>": invalid syntax` or `...: value out of range`.
std::optional<std::int32_t> ParseInt32(std::string_view s, std::string* error);

// Reads a boolean: 1, t, T, TRUE, true, True and 0, f, F, FALSE, false, False. On failure
// returns nullopt and sets *error to `strconv.ParseBool: parsing "<s>": invalid syntax`.
std::optional<bool> ParseBool(std::string_view s, std::string* error);

}  // namespace nimbo::text
