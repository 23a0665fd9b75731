// A library to preload into Wine (LD_PRELOAD) that makes a rare layout certain: in every process
// started with the argument "child", it moves the program break (the end of the heap) to just
// past 0x7ffe0000 before Wine's loader runs, which is where the randomly placed heap of Wine's
// loader lies once in some thousands of starts. See process_start_win.cc for its use.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uintptr_t kSharedData = 0x7ffe0000;

bool IsChild() {
  char args[4096];
  const int fd = open("/proc/self/cmdline", O_RDONLY);
  if (fd < 0) return false;
  const ssize_t n = read(fd, args, sizeof args - 1);
  close(fd);
  if (n <= 0) return false;
  args[n] = '\0';
  for (const char* arg = args; arg < args + n; arg += std::strlen(arg) + 1) {
    if (std::strcmp(arg, "child") == 0) return true;
  }
  return false;
}

__attribute__((constructor)) void MoveBreak() {
  if (!IsChild()) return;
  void* const before = sbrk(0);
  const bool moved = reinterpret_cast<std::uintptr_t>(before) < kSharedData &&
                     brk(reinterpret_cast<void*>(kSharedData + 0x1000)) == 0;
  std::fprintf(stderr, "break_at_shared_data: break %p -> %p%s\n", before, sbrk(0),
               moved ? "" : " (not moved)");
}

}  // namespace
