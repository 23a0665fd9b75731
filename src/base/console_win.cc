/*
 * Turns on virtual-terminal processing and UTF-8 output for whichever standard streams are
 * consoles. Each original mode and the code page are kept in file-level state so that an atexit
 * handler can put them back. StandardErrorIsConsole reads a flag that PrepareConsoles sets, so it
 * is false until that has run.
 */
#include "base/console_win.h"

#include <cstdlib>

namespace nimbo {
namespace {

bool err_is_console = false;

// What PrepareConsoles changed, to undo at exit.
struct Saved {
  HANDLE handle = nullptr;
  DWORD mode = 0;
};
Saved saved_modes[2];
// Zero means there is no code page to restore: it was UTF-8 already, or it was never read.
UINT saved_output_code_page = 0;

void RestoreConsoles() {
  for (const Saved& s : saved_modes) {
    if (s.handle != nullptr) SetConsoleMode(s.handle, s.mode);
  }
  if (saved_output_code_page != 0) SetConsoleOutputCP(saved_output_code_page);
}

}  // namespace

bool EnableVirtualTerminal(HANDLE handle) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;  // no console, or no handle at all
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return SetConsoleMode(handle,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void PrepareConsoles() {
  const DWORD streams[2] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    const HANDLE handle = GetStdHandle(streams[i]);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) continue;
    any = true;
    saved_modes[i] = {handle, mode};
    const bool enabled = EnableVirtualTerminal(handle);
    // Records whether processing actually turned on, not merely that standard error is a console.
    if (streams[i] == STD_ERROR_HANDLE) err_is_console = enabled;
  }
  if (!any) return;
  saved_output_code_page = GetConsoleOutputCP();
  if (saved_output_code_page == CP_UTF8) {
    saved_output_code_page = 0;
  } else {
    SetConsoleOutputCP(CP_UTF8);
  }
  std::atexit(RestoreConsoles);
}

bool StandardErrorIsConsole() { return err_is_console; }

}  // namespace nimbo
