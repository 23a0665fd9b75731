/*
 * Windows counterpart: CreateProcessA starts the child with anonymous pipes for its standard
 * streams, a command line built by quoting each argument, and an environment block rebuilt with
 * the requested changes. Anonymous pipes cannot be polled, so one reader thread per pipe moves
 * bytes into State's buffers under a mutex and signals a condition variable; ReadOutput waits on
 * it and drains both buffers. A held standard error is modelled by its reader waiting for err_held
 * to clear before the first read. Interrupt sends Ctrl-C to the shared console, Kill calls
 * TerminateProcess, and the destructor kills, waits, releases a held reader and joins every
 * reader.
 */
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "e2e/child_process.h"
#include "support/own_console.h"

namespace nimbo::testing {
namespace {

// One argument as the C runtime splits a command line: quoted when it holds blanks or quotes
// (or is empty), backslashes doubled where a quote follows them.
std::string QuoteArgument(const std::string& arg) {
  // Only a non-empty argument free of blanks and quotes is left bare.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == '\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (arg[i] == '"') {
      // 2n+1: the n backslashes become 2n, plus one that escapes the quote.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted.push_back(arg[i]);
  }
  quoted.push_back('"');
  return quoted;
}

bool SameName(const std::string& a, const std::string& b) {
  // toupper in the C locale folds only ASCII letters, so other bytes must match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The environment block with the changes applied; names compare without case, as Windows
// compares them.
std::string ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::string block;
  char* current = GetEnvironmentStringsA();
  // The block is a run of NUL-terminated entries, ended by an empty one.
  for (const char* e = current; *e != '\0'; e += std::char_traits<char>::length(e) + 1) {
    const std::string entry = e;
    // Entries such as "=C:=C:\dir" (the working directory of each drive) have an empty name.
    const std::string name = entry.substr(0, entry.find('=', 1));
    const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
      return SameName(change.first, name);
    });
    if (!changed) block.append(entry).push_back('\0');
  }
  FreeEnvironmentStringsA(current);
  for (const auto& [name, value] : changes) {
    if (value) block.append(name + "=" + *value).push_back('\0');
  }
  // The extra NUL ends the block.
  block.push_back('\0');
  return block;
}

// The test's own console, which its children inherit. A Ctrl-C on it reaches every one of
// them; the test process itself ignores it.
void ShareAConsoleWithChildren() {
  // The function-local static runs the setup once, with thread-safe initialisation, however many
  // children are started.
  static const bool kDone = [] {
    UseOwnConsole();
    // Returning TRUE for CTRL_C_EVENT marks it handled so the test process keeps running; other
    // events go on to the next handler.
    SetConsoleCtrlHandler([](DWORD event) -> BOOL { return event == CTRL_C_EVENT; }, TRUE);
    return true;
  }();
  (void)kDone;
}

// Handles are inherited by whatever process starts while they are inheritable: one start at
// a time, so that no child holds another's pipe open.
std::mutex start_mu;

HANDLE Inheritable(HANDLE handle) {
  // Pipes are created with null security attributes and so are not inheritable; only the child's
  // ends are made inheritable, and only while start_mu is held.
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

void CloseIfOpen(HANDLE* handle) {
  // Both null and INVALID_HANDLE_VALUE count as not open; the handle is reset to null so a second
  // call does nothing.
  if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
  *handle = nullptr;
}

}  // namespace

struct ChildProcess::State {
  HANDLE process = nullptr;
  HANDLE in = nullptr;
  std::optional<ProcessEnd> end;

  // Readers move the pipes' bytes here; ReadOutput takes them.
  std::mutex mu;
  std::condition_variable changed;
  std::string out_bytes;
  std::string err_bytes;
  // Counts the readers still running; ReadOutput reports the end once this reaches 0.
  int open_pipes = 0;
  bool err_held = false;
  std::vector<std::thread> readers;

  // bytes is a pointer to member that selects which buffer this reader fills; the count is raised
  // before the thread starts, so ReadOutput cannot see 0 early.
  void StartReader(HANDLE pipe, std::string State::*bytes) {
    ++open_pipes;
    readers.emplace_back([this, pipe, bytes] {
      // The standard error reader waits for err_held to clear before its first read, so meanwhile
      // the pipe fills and the child's writes block.
      if (bytes == &State::err_bytes) {
        std::unique_lock lock(mu);
        changed.wait(lock, [this] { return !err_held; });
      }
      char buf[65536];
      DWORD n = 0;
      // ReadFile fails once every write end is closed, which ends the loop.
      while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) {
        std::lock_guard lock(mu);
        (this->*bytes).append(buf, n);
        changed.notify_all();
      }
      CloseHandle(pipe);
      std::lock_guard lock(mu);
      --open_pipes;
      changed.notify_all();
    });
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options)
    : state_(std::make_unique<State>()) {
  ShareAConsoleWithChildren();
  HANDLE in_read = nullptr, out_read = nullptr, out_write = nullptr, err_read = nullptr,
         err_write = nullptr;
  // Both pipes get buffers of 1 << 16 bytes.
  if (!CreatePipe(&in_read, &state_->in, nullptr, 1 << 16) ||
      !CreatePipe(&out_read, &out_write, nullptr, 1 << 16)) {
    throw std::runtime_error("CreatePipe failed");
  }
  if (options.stderr_terminal) throw std::runtime_error("no pseudo-terminal on Windows");
  if (options.stderr_file.empty()) {
    if (!CreatePipe(&err_read, &err_write, nullptr, 1 << 16)) {
      throw std::runtime_error("CreatePipe failed");
    }
  } else {
    // The share flags let the test read or delete the file while the child still writes to it.
    err_write = CreateFileA(options.stderr_file.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (err_write == INVALID_HANDLE_VALUE) {
      throw std::runtime_error("cannot open " + options.stderr_file);
    }
  }

  std::string command_line = QuoteArgument(program);
  for (const std::string& arg : args) command_line += " " + QuoteArgument(arg);
  std::string environment = ChildEnvironment(options.env);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION info{};
  BOOL started;
  DWORD start_error = 0;
  {
    // While the lock is held no other start can inherit these ends.
    std::lock_guard lock(start_mu);
    startup.hStdInput = Inheritable(in_read);
    startup.hStdOutput = Inheritable(out_write);
    startup.hStdError = Inheritable(err_write);
    started = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                             environment.data(),
                             options.cwd.empty() ? nullptr : options.cwd.c_str(), &startup, &info);
    if (!started) start_error = GetLastError();  // before the closing below can change it
    // The parent's copies of the child's ends are closed at once, so the readers see the end of
    // the data when the child exits.
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
  }
  if (!started) {
    // err_read is null when standard error goes to a file, which CloseIfOpen allows.
    CloseIfOpen(&state_->in);
    CloseHandle(out_read);
    CloseIfOpen(&err_read);
    throw std::runtime_error("cannot start " + program + ": error " + std::to_string(start_error));
  }
  // The primary thread's handle is not needed; only the process handle is kept, for waiting and
  // termination.
  CloseHandle(info.hThread);
  state_->process = info.hProcess;
  state_->err_held = options.stderr_held;
  state_->StartReader(out_read, &State::out_bytes);
  // With a file there is no standard error reader, so open_pipes counts only the output reader.
  if (err_read != nullptr) state_->StartReader(err_read, &State::err_bytes);
}

ChildProcess::~ChildProcess() {
  if (!state_->end) {
    Kill();
    Wait(std::chrono::hours(1));
  }
  CloseIfOpen(&state_->in);
  // A held reader would otherwise wait forever and the join below would never return.
  ReleaseStandardError();
  // Each join returns only once that reader has seen the end of its pipe.
  for (std::thread& reader : state_->readers) reader.join();
  CloseHandle(state_->process);
}

void ChildProcess::WriteInputAndClose(std::string_view data) {
  while (!data.empty()) {
    DWORD n = 0;
    // Chunks are capped at 1 << 16 bytes so each size fits in a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 16));
    if (!WriteFile(state_->in, data.data(), chunk, &n, nullptr)) break;  // it reads no more
    data.remove_prefix(n);
  }
  CloseIfOpen(&state_->in);
}

bool ChildProcess::ReadOutput(std::chrono::milliseconds timeout, std::string* out,
                              std::string* err) {
  std::unique_lock lock(state_->mu);
  // Wakes once bytes are buffered, all readers are done or the timeout passes; both buffers are
  // then drained together.
  state_->changed.wait_for(lock, timeout, [this] {
    return !state_->out_bytes.empty() || !state_->err_bytes.empty() || state_->open_pipes == 0;
  });
  out->append(state_->out_bytes);
  err->append(state_->err_bytes);
  state_->out_bytes.clear();
  state_->err_bytes.clear();
  // The last bytes may arrive in the same call that returns false; they have already been appended
  // by then.
  return state_->open_pipes > 0;
}

void ChildProcess::ReleaseStandardError() {
  {
    std::lock_guard lock(state_->mu);
    state_->err_held = false;
  }
  // Notifying wakes a held standard error reader waiting in StartReader.
  state_->changed.notify_all();
}

void ChildProcess::Interrupt(int signo) {
  if (signo != SIGINT) {
    throw std::invalid_argument("Windows delivers no signal " + std::to_string(signo));
  }
  // Process group 0 sends the event to every process on the console, the test included, whose
  // handler ignores it.
  if (!state_->end) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

// Windows has only Ctrl-C to deliver here, so the stop request goes out as SIGINT.
void ChildProcess::RequestStop() { Interrupt(SIGINT); }

void ChildProcess::Kill() {
  // A terminated process reports exit code 1.
  if (!state_->end) TerminateProcess(state_->process, 1);
}

std::optional<ProcessEnd> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (!state_->end) {
    // Clamping to one below INFINITE keeps every wait finite; the destructor's hour fits well
    // within the range.
    const DWORD millis = static_cast<DWORD>(std::min<long long>(timeout.count(), INFINITE - 1));
    if (WaitForSingleObject(state_->process, millis) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(state_->process, &code);
    // The signal is always 0, since an end on Windows is known only by its exit code.
    state_->end = ProcessEnd{static_cast<int>(code), 0};
  }
  return state_->end;
}

}  // namespace nimbo::testing
