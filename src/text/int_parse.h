#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nimbo::text {

// Reads a signed 32-bit integer: an optional sign, then decimal digits, or digits after a
// base prefix 0x/0X (hexadecimal), 0o/0O or a bare leading 0 (octal), 0b/0B (binary);
// underscores may separate digits (and follow a base prefix). Fails with
// `strconv.ParseInt: parsing "<s>": invalid syntax` or `...: value out of range`.
Result<std::int32_t> ParseInt32(std::string_view s);

// Reads a boolean: 1, t, T, TRUE, true, True and 0, f, F, FALSE, false, False. Fails with
// `strconv.ParseBool: parsing "<s>": invalid syntax`.
Result<bool> ParseBool(std::string_view s);

}  // namespace nimbo::text
