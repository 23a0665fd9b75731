/*
 * Gives the process a new console once and keeps its standard handles.
 */
#include <windows.h>

#include "support/own_console.h"

namespace nimbo::testing {

void UseOwnConsole() {
  // The static's initializer runs once, even across threads. The handles are restored because
  // AllocConsole points the standard ones at the new console.
  static const bool kDone = [] {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    AllocConsole();
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    return true;
  }();
  (void)kDone;
}

}  // namespace nimbo::testing
