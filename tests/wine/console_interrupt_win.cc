// What a test of an interrupted wait does with the console, and nothing else: a console of its
// own, a Ctrl-C handler, a Ctrl-C sent to itself, a bounded wait for the handler, then the end of
// main. Under Wine 8.0 on a loaded machine its exit, after the last line is written, usually
// takes under a second, and now and then minutes (161 s once in 42 runs), which is the stall
// the interrupt tests' processes show at their end.
#include <windows.h>

#include <cstdio>

namespace {

HANDLE caught = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  SetEvent(caught);
  return TRUE;
}

}  // namespace

int main() {
  caught = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  FreeConsole();
  AllocConsole();
  SetConsoleCtrlHandler(OnControl, TRUE);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const bool ran = WaitForSingleObject(caught, 10000) == WAIT_OBJECT_0;
  std::printf("handler %s\n", ran ? "ran" : "did not run");
  std::fflush(stdout);
  return ran ? 0 : 1;
}
