#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "base/system_error_text.h"
#include "emulator/durable_file.h"

namespace nimbo::emulator {
namespace {

// The system's error in the C library's terms, as far as they go.
int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

Error ReplaceFileDurably(const std::string& path, std::string_view content) {
  // Paths are UTF-8, the program's code page (its manifest says so).
  const std::string temp = path + ".tmp";
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Error::Format("open {}: {}", temp, ErrnoText(ErrnoOf(GetLastError())));
  }
  const auto fail = [&](const char* what, const std::string& name) {
    const DWORD code = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileA(temp.c_str());
    return Error::Format("{} {}: {}", what, name, ErrnoText(ErrnoOf(code)));
  };
  while (!content.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return fail("write", temp);
    content.remove_prefix(written);
  }
  if (!FlushFileBuffers(file)) return fail("flush", temp);
  CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  // Write-through: the call returns once the rename is on the disk.
  if (!MoveFileExA(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail("rename", path);
  }
  return {};
}

}  // namespace nimbo::emulator
