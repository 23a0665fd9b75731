#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nimbo::text {

// Reads a duration written as an optional sign and one or more decimal numbers, each with an
// optional fraction and a unit (ns, us, µs, μs, ms, s, m, h): "300ms", "-1.5h", "1m30s". A
// bare "0" needs no unit. Fails with an error such as `time: missing unit in duration "1"`.
Result<std::chrono::nanoseconds> ParseDuration(std::string_view s);

// The duration in the same notation, largest unit first and without zero fractions:
// "1h0m0s", "1m30s", "1.5s", "300ms", "0s".
std::string FormatDuration(std::chrono::nanoseconds d);

}  // namespace nimbo::text
