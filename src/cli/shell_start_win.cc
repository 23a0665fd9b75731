/*
 * Detects a double-click start on Windows by reading the parent process's program name from a
 * process snapshot; when it matches, it warns on the root's error output, pauses and exits.
 * ParentProgram feeds the shared StartedFromGraphicalShell check, so the name comparison can be
 * tested without Windows.
 */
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

// Looked up in a snapshot of the process list: this process's entry names its parent's id, and
// the parent's entry its program file.
std::optional<std::string> ParentProgram() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  // Walks the snapshot from its first entry on each call and returns the first entry whose id
  // matches.
  const auto find = [snapshot](DWORD pid) -> std::optional<PROCESSENTRY32W> {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
      if (entry.th32ProcessID == pid) return entry;
    }
    return std::nullopt;
  };
  std::optional<std::string> program;
  // A missing own entry, a missing parent entry or a failed conversion leaves program empty, which
  // counts as not started from the shell.
  if (const auto self = find(GetCurrentProcessId())) {
    if (const auto parent = find(self->th32ParentProcessID)) {
      // With no buffer, the call returns the size needed, and that size includes the terminating
      // NUL because the input length is -1.
      const int size =
          WideCharToMultiByte(CP_UTF8, 0, parent->szExeFile, -1, nullptr, 0, nullptr, nullptr);
      if (size > 0) {
        std::string name(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, parent->szExeFile, -1, name.data(), size, nullptr, nullptr);
        // Drops the NUL written by the conversion; for example, explorer.exe gives a size of 13
        // and keeps 12 characters.
        name.resize(static_cast<size_t>(size) - 1);
        program = std::move(name);
      }
    }
  }
  // Reached on every path after a valid snapshot, because the lookups store into program instead
  // of returning early.
  CloseHandle(snapshot);
  return program;
}

}  // namespace

void ExitIfStartedFromGraphicalShell(Command& root) {
  if (!StartedFromGraphicalShell(ParentProgram)) return;
  root.OutOrStderr() << "This is a command line tool.\n\nYou need to open cmd.exe and run it from "
                        "there.\n";
  // Flushed before the sleep so the message is visible for the whole five seconds.
  root.OutOrStderr().flush();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  std::exit(1);
}

}  // namespace nimbo::cli
