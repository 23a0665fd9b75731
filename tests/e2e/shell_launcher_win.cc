// Stands in for Windows' graphical shell in the tests: built as explorer.exe, it starts the
// program that its arguments name, with its own standard handles, and ends with that program's
// exit status.
#include <windows.h>

#include <cwchar>
#include <string>

int main() {
  // The command line less this program's own name, which may be quoted.
  const wchar_t* rest = GetCommandLineW();
  if (*rest == L'"') {
    rest = std::wcschr(rest + 1, L'"');
    rest = rest == nullptr ? L"" : rest + 1;
  } else {
    while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') ++rest;
  }
  while (*rest == L' ' || *rest == L'\t') ++rest;
  std::wstring command_line = rest;
  if (command_line.empty()) return 2;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
