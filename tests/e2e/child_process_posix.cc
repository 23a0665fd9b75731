/*
 * Starts a child with fork and execve, wiring its standard input and output to close-on-exec pipes
 * and its standard error to a pipe, a pseudo-terminal or a file. The parent keeps the input's
 * write end and the read ends of output and error in State. ReadOutput polls those read ends and
 * closes each one at the end of its data. Wait reaps the child with a non-blocking waitpid loop
 * and caches the result in State::end; Interrupt and Kill do nothing once that is set. The
 * destructor kills and reaps a child that is still running, then closes whatever descriptors
 * remain.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "e2e/child_process.h"

extern char** environ;

namespace nimbo::testing {
namespace {

// The environment with the changes applied, as "NAME=value" entries.
std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  // Names are compared by exact bytes. Each changed name is dropped from the inherited entries and
  // added back only when it has a value, which is how nullopt unsets a variable.
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry with no '=' gives npos, so substr takes the whole entry as its name.
    if (changes.count(entry.substr(0, entry.find('='))) == 0) entries.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers point into strings, which must stay alive and unchanged until execve; the trailing
// nullptr ends the argv and envp arrays.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// A descriptor of -1 means closed or absent; end is set once the child has been reaped.
struct ChildProcess::State {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
  bool err_held = false;
  std::optional<ProcessEnd> end;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options)
    : state_(std::make_unique<State>()) {
  // err starts at -1, so with a file err[0] stays -1 and ReadOutput never reads standard error.
  int in[2], out[2], err[2] = {-1, -1};
  // Close-on-exec keeps these ends out of any other program started meanwhile. The dup2 copies
  // made in the child are not close-on-exec, so only descriptors 0 to 2 survive execve.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (options.stderr_terminal) {
    winsize size{};
    // The row count is fixed at 24, and the size is passed only when a column count is given.
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(options.terminal_columns);
    if (::openpty(&err[0], &err[1], nullptr, nullptr,
                  options.terminal_columns > 0 ? &size : nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (options.stderr_file.empty()) {
    if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  } else {
    // The file is truncated on each start and created with mode 0600.
    err[1] = ::open(options.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err[1] < 0) throw std::runtime_error("cannot open " + options.stderr_file);
  }
  // Made before fork: the child of a threaded process must not allocate.
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = ChildEnvironment(options.env);
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();

  state_->pid = ::fork();
  if (state_->pid < 0) throw std::runtime_error("fork failed");
  // In the child, exit code 127 reports a failed chdir or execve; _exit skips the atexit handlers
  // and stdio buffers inherited from the parent.
  if (state_->pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (cwd != nullptr && ::chdir(cwd) != 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The parent closed the child's ends just above, so the output pipes reach the end of their data
  // once the child and anything it started close them.
  state_->in = in[1];
  state_->out = out[0];
  state_->err = err[0];
  state_->err_held = options.stderr_held;
}

ChildProcess::~ChildProcess() {
  if (!state_->end) {
    Kill();
    // The one-hour bound only keeps the wait finite while the SIGKILL takes effect.
    Wait(std::chrono::hours(1));
  }
  for (int fd : {state_->in, state_->out, state_->err}) {
    if (fd >= 0) ::close(fd);
  }
}

void ChildProcess::WriteInputAndClose(std::string_view data) {
  while (!data.empty()) {
    // A write blocks until the child reads. It is retried after EINTR and continues with the
    // remainder after a partial write.
    const ssize_t n = ::write(state_->in, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // the program closed its input: it reads no more
    data.remove_prefix(static_cast<size_t>(n));
  }
  ::close(state_->in);
  // Marked -1 so that the destructor does not close it a second time.
  state_->in = -1;
}

bool ChildProcess::ReadOutput(std::chrono::milliseconds timeout, std::string* out,
                              std::string* err) {
  if (state_->out < 0 && state_->err < 0) return false;
  // With output closed and standard error held, nothing can be read, so false is returned instead
  // of polling an empty set.
  if (state_->out < 0 && state_->err_held) return false;
  // poll skips a negative descriptor.
  pollfd fds[2] = {{state_->out, POLLIN, 0}, {state_->err_held ? -1 : state_->err, POLLIN, 0}};
  // A timeout or a failed poll, EINTR included, returns true: the streams are still open and
  // nothing was read.
  const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (ready <= 0) return true;
  int* fd_of[2] = {&state_->out, &state_->err};
  std::string* text_of[2] = {out, err};
  for (int i = 0; i < 2; ++i) {
    // A hang-up also sets revents; read then returns 0, or fails with an error other than EINTR or
    // EAGAIN, and either way the descriptor is closed.
    if (fds[i].revents == 0) continue;
    char buf[65536];
    const ssize_t n = ::read(*fd_of[i], buf, sizeof buf);
    if (n > 0) {
      text_of[i]->append(buf, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ::close(*fd_of[i]);
      *fd_of[i] = -1;
    }
  }
  return state_->out >= 0 || state_->err >= 0;
}

// This only clears the flag; the next ReadOutput starts polling standard error.
void ChildProcess::ReleaseStandardError() { state_->err_held = false; }

void ChildProcess::Interrupt(int signo) {
  // Once the child has been reaped its pid may belong to another process, so no signal is sent.
  if (!state_->end) ::kill(state_->pid, signo);
}

void ChildProcess::RequestStop() { Interrupt(SIGTERM); }

void ChildProcess::Kill() { Interrupt(SIGKILL); }

std::optional<ProcessEnd> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!state_->end) {
    int wstatus = 0;
    // WNOHANG with 2 ms sleeps turns waitpid into a wait bounded by the deadline.
    const pid_t done = ::waitpid(state_->pid, &wstatus, WNOHANG);
    if (done == state_->pid) {
      ProcessEnd end;
      if (WIFEXITED(wstatus)) end.status = WEXITSTATUS(wstatus);
      if (WIFSIGNALED(wstatus)) end.signal = WTERMSIG(wstatus);
      state_->end = end;
    } else if (done < 0 && errno != EINTR) {
      // If waitpid fails for a reason other than EINTR, for example because the child was already
      // reaped, an end with status -1 and signal 0 is recorded so the loop stops.
      state_->end = ProcessEnd{};
    } else if (std::chrono::steady_clock::now() >= deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return state_->end;
}

}  // namespace nimbo::testing
