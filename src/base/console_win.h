#pragma once

#include <windows.h>

namespace nimbo {

// Turns on a console's processing of virtual-terminal sequences, so that colours and redrawn
// lines show as such in conhost and Windows Terminal rather than as escape codes. True when the
// handle is a console that now processes them; false for anything else (a pipe, a file, a
// console too old for them), which then gets the bytes unchanged.
bool EnableVirtualTerminal(HANDLE handle);

// Readies the consoles behind standard output and error, if any: virtual-terminal processing
// on, and UTF-8 as the output code page, since the tool writes UTF-8. The console's earlier
// settings, which it shares with the shell that started the tool, come back at exit.
void PrepareConsoles();

// Whether standard error is a console that processes virtual-terminal sequences (after
// PrepareConsoles).
bool StandardErrorIsConsole();

}  // namespace nimbo
