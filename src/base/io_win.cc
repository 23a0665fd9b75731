#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/closed_stream.h"
#include "base/console_win.h"
#include "base/process_platform.h"

namespace nimbo {
namespace {

// A process started without a standard output or error handle has nothing to write the stream
// to: writes fail, so that output meant for it counts as not written.
void FailWritesToMissingStandardHandles() {
  static ClosedStreamBuffer closed;
  const auto missing = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  if (missing(STD_OUTPUT_HANDLE)) std::cout.rdbuf(&closed);
  if (missing(STD_ERROR_HANDLE)) std::cerr.rdbuf(&closed);
}

}  // namespace

void PrepareStandardStreams() {
  FailWritesToMissingStandardHandles();
  // Text mode would turn every "\n" into "\r\n": the output is the same bytes as elsewhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  PrepareConsoles();
}

// A console redraws a line only once its virtual-terminal processing is on.
bool StandardErrorIsTerminal() { return StandardErrorIsConsole(); }

// The visible width: a screen buffer wider than its window wraps at the buffer's edge, past
// what the window shows.
std::optional<int> StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return std::nullopt;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return columns;
}

Result<std::string> CurrentDirectory() {
  std::string buf(4096, '\0');
  while (_getcwd(buf.data(), static_cast<int>(buf.size())) == nullptr) {
    if (errno != ERANGE) return Error::New(std::strerror(errno));
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

}  // namespace nimbo
