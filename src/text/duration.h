#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nimbo::text {

// Reads a duration written as an optional sign and one or more decimal numbers, each with an
// optional fraction and a unit (ns, us, µs, μs, ms, s, m, h): "300ms", "-1.5h", "1m30s". A
// bare "0" needs no unit. On failure returns nullopt and sets *error, for instance to
// `time: missing unit in duration "1"`.
std::optional<std::chrono::nanoseconds> ParseDuration(std::string_view s, std::string* error);

// The duration in the same notation, largest unit first and without zero fractions:
// "1h0m0s", "1m30s", "1.5s", "300ms", "0s".
std::string FormatDuration(std::chrono::nanoseconds d);

}  // namespace nimbo::text
