// Process starts, with nothing of nimbo in them: this program starts itself STARTS times as a
// child that only returns 7 from main, one child at a time, and counts the outcomes.
//
//   process_start STARTS [console] [pipes]
//
// "console" first gives the program a console of its own for its children to share (as the e2e
// harness does); "pipes" gives every child inheritable pipes as its standard handles (as the
// harness does), otherwise the child inherits nothing. Each failed start is printed on standard
// error with its error code and how long CreateProcess took; standard output gets one line:
//
//   starts 3000: ran 2999, error 1359: 1 (slowest start 2055 ms)
//
// A child that ran but did not return 7 is counted as "exit N". The exit status is 1 when any
// start failed or any child did not return 7.
//
// What it shows, under Wine 8.0 (Debian 8.0~repack-4) beside a CPU hog on both cores: without
// Wine's preloader, 1 start of 3000 with "console pipes" failed with ERROR_INTERNAL_ERROR (1359)
// with no process made (load average 12 to 20), then none of 2750 (load 8 to 19) and none of
// 1887 without options; with the preloader none of 2750 ("console pipes", load 8 to 19). That
// is about the rate that the cause predicts, found in Wine's source:
// - NtCreateUserProcess (dlls/ntdll/unix/process.c) waits until the new process has reported
//   that it started (init_process_done); when it ended before, the status is its exit code, and
//   STATUS_INTERNAL_ERROR (1359) when that is 0. The server (server/process.c, server/request.c)
//   ends a process whose socket closes before it reported anything with exit code 0.
// - The 64-bit loader (/usr/lib/wine/wine64) is linked at 0x7d000000 and the kernel starts its
//   heap at a random place in the 1 GiB above it (0x7d03a000 to 0xbce5e000 in 1888 starts). The
//   preloader reserves Wine's fixed ranges before anything else runs; without it, mmap_init
//   (dlls/ntdll/unix/virtual.c) reserves 0x7ff00000-0x7fff0000 only after the loader's heap is
//   0x21000 bytes long, and virtual_alloc_first_teb ends the process with exit(1) ("failed to
//   map the shared user data: c0000018", hidden by WINEDEBUG=-all) when that heap covers
//   0x7ffe0000: about one start in 0x40000000 / 0x22000 = 7,700.
// Debian ships the preloader apart (package wine64-preloader, which wine64 only suggests).
// break_at_shared_data.cc makes the heap cover 0x7ffe0000 in every child:
//
//   export LD_PRELOAD=build/tests/wine/libbreak_at_shared_data.so
//   setarch -R wine build-windows/tests/wine/process_start.exe 3
//
// (setarch -R keeps the heap below 0x7ffe0000 to begin with) gives "ran 0, error 1359: 3" without
// the preloader and "ran 3" with it.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr DWORD kChildExit = 7;

struct Outcome {
  bool started = false;
  DWORD code = 0;  // the error of CreateProcess, or the child's exit code
  long long millis = 0;
};

Outcome StartOnce(const std::string& self, bool pipes) {
  std::string command_line = "\"" + self + "\" child";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  HANDLE ends[4] = {};  // stdin read, stdin write, stdout read, stdout write
  if (pipes) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&ends[0], &ends[1], &inherit, 0) ||
        !CreatePipe(&ends[2], &ends[3], &inherit, 0)) {
      std::fprintf(stderr, "CreatePipe failed: %lu\n", GetLastError());
      std::exit(2);
    }
    SetHandleInformation(ends[1], HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(ends[2], HANDLE_FLAG_INHERIT, 0);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ends[0];
    startup.hStdOutput = ends[3];
    startup.hStdError = ends[3];
  }
  PROCESS_INFORMATION info{};
  Outcome outcome;
  const auto before = std::chrono::steady_clock::now();
  outcome.started = CreateProcessA(self.c_str(), command_line.data(), nullptr, nullptr, pipes, 0,
                                   nullptr, nullptr, &startup, &info) != 0;
  outcome.code = outcome.started ? 0 : GetLastError();
  outcome.millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - before)
                       .count();
  for (HANDLE end : ends) {
    if (end != nullptr) CloseHandle(end);
  }
  if (outcome.started) {
    WaitForSingleObject(info.hProcess, INFINITE);
    GetExitCodeProcess(info.hProcess, &outcome.code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "child") == 0) return kChildExit;
  const int starts = argc > 1 ? std::atoi(argv[1]) : 0;
  if (starts <= 0) {
    std::fprintf(stderr, "usage: %s STARTS [console] [pipes]\n", argv[0]);
    return 2;
  }
  bool console = false;
  bool pipes = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "console") == 0) {
      console = true;
    } else if (std::strcmp(argv[i], "pipes") == 0) {
      pipes = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (console) {
    FreeConsole();
    AllocConsole();
  }
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length == sizeof self) {
    std::fprintf(stderr, "GetModuleFileName failed: %lu\n", GetLastError());
    return 2;
  }

  int ran = 0;
  long long slowest = 0;
  std::map<DWORD, int> failed;  // error of CreateProcess -> count
  std::map<DWORD, int> exits;   // unexpected exit code -> count
  for (int i = 1; i <= starts; ++i) {
    const Outcome outcome = StartOnce(self, pipes);
    if (outcome.millis > slowest) slowest = outcome.millis;
    if (!outcome.started) {
      ++failed[outcome.code];
      std::fprintf(stderr, "start %d: error %lu after %lld ms\n", i, outcome.code, outcome.millis);
    } else if (outcome.code != kChildExit) {
      ++exits[outcome.code];
      std::fprintf(stderr, "start %d: exit %lu\n", i, outcome.code);
    } else {
      ++ran;
    }
  }
  std::string summary = "starts " + std::to_string(starts) + ": ran " + std::to_string(ran);
  for (const auto& [code, count] : failed) {
    summary += ", error " + std::to_string(code) + ": " + std::to_string(count);
  }
  for (const auto& [code, count] : exits) {
    summary += ", exit " + std::to_string(code) + ": " + std::to_string(count);
  }
  std::printf("%s (slowest start %lld ms)\n", summary.c_str(), slowest);
  return ran == starts ? 0 : 1;
}
