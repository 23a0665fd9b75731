#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace nimbo::testing {
namespace {

void readInto(int fd, std::string* out, bool* open) {
  char buf[65536];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    out->append(buf, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    *open = false;
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  int outPipe[2], errPipe[2], inPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0 || ::pipe(inPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) {
      ::close(fd);
    }
    for (const auto& [name, value] : options.env) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::close(inPipe[0]);
  if (!options.stdin_data.empty()) {
    ssize_t ignored = ::write(inPipe[1], options.stdin_data.data(), options.stdin_data.size());
    (void)ignored;
  }
  ::close(inPipe[1]);

  ProcessResult result;
  bool outOpen = true, errOpen = true;
  bool signalPending = options.signal != 0;
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (outOpen || errOpen) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (signalPending && options.signal_when()) {
      ::kill(pid, options.signal);
      signalPending = false;
    }
    pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                     {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    const auto wait = signalPending ? std::min(left, std::chrono::milliseconds(5)) : left;
    int ready = ::poll(fds, 2, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (fds[0].revents != 0) readInto(outPipe[0], &result.out, &outOpen);
    if (fds[1].revents != 0) readInto(errPipe[0], &result.err, &errOpen);
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
  }
  return result;
}

std::string BuildDir() {
  const char* dir = std::getenv("NIMBO_BUILD_DIR");
  return dir != nullptr ? dir : "build";
}

std::string NimboBinary() { return BuildDir() + "/src/nimbo"; }

ProcessResult RunNimbo(const std::vector<std::string>& args, const ProcessOptions& options) {
  ProcessOptions withColour = options;
  withColour.env.try_emplace("NO_COLOR", std::nullopt);
  return RunProcess(NimboBinary(), args, withColour);
}

}  // namespace nimbo::testing
