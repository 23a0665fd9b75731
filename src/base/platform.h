#pragma once

namespace nimbo {

// The system the program is built for, where it decides data rather than code (which variable
// names the profile directory, how system errors are worded); differing code lives in the
// per-platform sources.
#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

}  // namespace nimbo
