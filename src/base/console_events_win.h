#pragma once

#include <windows.h>

namespace nimbo {

// The console control handler that the first InterruptibleWait installs. The system runs it on a
// thread of its own for each console event; tests call it to deliver the events that cannot be
// sent to a process under test (Ctrl-Break, the closing of the console).
BOOL WINAPI OnConsoleEvent(DWORD event);

}  // namespace nimbo
