#include <windows.h>

#include "support/platform.h"

namespace nimbo::testing {

// Wine's ntdll exports its version; Windows's has no such function.
bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool MakeFifo(const std::string&) { return false; }

}  // namespace nimbo::testing
