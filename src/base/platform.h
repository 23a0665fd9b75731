#pragma once

#include <string_view>

namespace nimbo {

// The system the program is built for, where it decides data rather than code (which variable
// names the profile directory, how system errors are worded); differing code lives in the
// per-platform sources.
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// The system and the processor the program is built for, as a user agent names them: "linux" or
// "windows"; "amd64", "arm64", "386" or "arm".
inline constexpr std::string_view kSystemName = kWindows ? "windows" : "linux";
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr std::string_view kProcessorName = "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
inline constexpr std::string_view kProcessorName = "arm64";
#elif defined(__i386__) || defined(_M_IX86)
inline constexpr std::string_view kProcessorName = "386";
#elif defined(__arm__) || defined(_M_ARM)
inline constexpr std::string_view kProcessorName = "arm";
#else
#error "unknown processor: name it for the user agent"
#endif

}  // namespace nimbo
