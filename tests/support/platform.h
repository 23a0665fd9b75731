#pragma once

namespace nimbo::testing {

// For the few expectations that differ on Windows: the wording of system errors and paths.
#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// Whether the tests run under Wine, which differs from Windows in a few known ways.
bool RunningUnderWine();

}  // namespace nimbo::testing
