#include "cli/shell_start.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "cli/command.h"

namespace nimbo::cli {
namespace {

// Whether the parent process is the graphical shell.
bool StartedFromGraphicalShell() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  const DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  bool found = false;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      found = true;
      break;
    }
  }
  bool shell = false;
  if (found) {
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
      if (entry.th32ProcessID == parent) {
        shell = _wcsicmp(entry.szExeFile, L"explorer.exe") == 0;
        break;
      }
    }
  }
  CloseHandle(snapshot);
  return shell;
}

}  // namespace

void ExitIfStartedFromGraphicalShell(Command& root) {
  if (!StartedFromGraphicalShell()) return;
  root.OutOrStderr() << "This is a command line tool.\n\nYou need to open cmd.exe and run it from "
                        "there.\n";
  root.OutOrStderr().flush();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  std::exit(1);
}

}  // namespace nimbo::cli
