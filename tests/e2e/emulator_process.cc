#include "e2e/emulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "e2e/process.h"
#include "support/files.h"

namespace nimbo::testing {
namespace {

constexpr char kReadyPrefix[] = "nimbo-emulator listening on ";

}  // namespace

std::string EmulatorBinary() { return BuildDir() + "/emulator/nimbo-emulator"; }

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& extra_args) {
  char log_path[] = "/tmp/nimbo-emulator-XXXXXX.log";
  int log_fd = ::mkstemps(log_path, 4);
  int out[2];
  if (log_fd < 0 || ::pipe(out) != 0) throw std::runtime_error("cannot make the emulator's files");
  log_path_ = log_path;

  std::vector<std::string> args = {EmulatorBinary(), "--listen=127.0.0.1:0",
                                   "--operation-delay=100ms"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;  // made before fork: the child of a threaded process must not allocate
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::dup2(log_fd, 2);
    ::close(out[0]);
    ::close(out[1]);
    ::close(log_fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(log_fd);
  out_fd_ = out[0];

  // The first line on standard output says where it listens.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd = {out_fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) == 0) break;
    char buf[256];
    ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  if (line.rfind(kReadyPrefix, 0) != 0 || line.back() != '\n') {
    Stop();
    std::string message = "the emulator did not start; standard output: \"" + line +
                          "\", standard error: \"" + Log() + "\"";
    ::close(out_fd_);
    ::unlink(log_path_.c_str());
    throw std::runtime_error(message);
  }
  endpoint_ = line.substr(sizeof kReadyPrefix - 1, line.size() - sizeof kReadyPrefix);
}

EmulatorProcess::~EmulatorProcess() {
  Stop();
  ::close(out_fd_);
  ::unlink(log_path_.c_str());
}

int EmulatorProcess::Stop() {
  if (!ended_) ::kill(pid_, SIGTERM);
  return Wait();
}

int EmulatorProcess::Wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    int wstatus = 0;
    pid_t done = ::waitpid(pid_, &wstatus, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    } else if (done < 0 && errno != EINTR) {
      ended_ = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      deadline = std::chrono::steady_clock::time_point::max();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return status_;
}

std::string EmulatorProcess::Log() const { return ReadFileOrFail(log_path_); }

}  // namespace nimbo::testing
