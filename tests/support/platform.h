#pragma once

namespace nimbo::testing {

// Whether the tests run under Wine, which differs from Windows in a few known ways.
bool RunningUnderWine();

}  // namespace nimbo::testing
