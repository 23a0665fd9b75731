/*
 * Starts the emulator program as a child process on a loopback port the system picks. Its standard
 * error goes to a uniquely named log file in the temporary directory. The constructor reads the
 * first standard output line to learn the endpoint. Stop asks the child to end and then calls
 * Wait, which kills it after the timeout and turns an ending by signal into -1. The destructor
 * stops the process and drops the child before deleting the log, ignoring any removal error.
 */
#include "e2e/emulator_process.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "e2e/process.h"
#include "support/files.h"

namespace nimbo::testing {
namespace {

// The endpoint is whatever follows this prefix on the first line.
constexpr char kReadyPrefix[] = "nimbo-emulator listening on ";

// A file name in the temporary directory that no other emulator of any test uses.
std::string UniqueLogPath() {
  // Two random numbers in the name keep emulators started at the same moment by parallel test
  // processes apart.
  std::random_device random;
  const std::string name =
      "nimbo-emulator-" + std::to_string(random()) + "-" + std::to_string(random()) + ".log";
  return (std::filesystem::temp_directory_path() / name).string();
}

}  // namespace

std::string EmulatorBinary() { return BuildDir() + "/emulator/nimbo-emulator" NIMBO_EXE_SUFFIX; }

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& extra_args)
    : log_path_(UniqueLogPath()) {
  // Port 0 lets the system choose a free port; the chosen one is reported in the ready line.
  std::vector<std::string> args = {"--listen=127.0.0.1:0", "--operation-delay=100ms"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  child_ = std::make_unique<ChildProcess>(EmulatorBinary(), args,
                                          ChildProcess::Options{{}, "", log_path_, false});
  child_->WriteInputAndClose("");

  // The first line on standard output says where it listens.
  std::string line;
  std::string no_err;  // standard error goes to the log file
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Reads pile up until a newline arrives, the 20-second deadline passes, or ReadOutput reports
  // false. The time left is recomputed on each pass, so the total wait never exceeds the deadline.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !child_->ReadOutput(left, &line, &no_err)) break;
  }
  // The prefix test runs first, so back() is never reached on an empty line. Output cut off before
  // its newline also fails.
  if (line.rfind(kReadyPrefix, 0) != 0 || line.back() != '\n') {
    // A throwing constructor gets no destructor call, so it does the destructor's cleanup itself.
    // It stops the child first so that Log() holds all the emulator wrote, then drops it and
    // deletes the log.
    Stop();
    std::string message = "the emulator did not start; standard output: \"" + line +
                          "\", standard error: \"" + Log() + "\"";
    child_.reset();
    std::filesystem::remove(log_path_);
    throw std::runtime_error(message);
  }
  endpoint_ = line.substr(sizeof kReadyPrefix - 1, line.size() - sizeof kReadyPrefix);
}

EmulatorProcess::~EmulatorProcess() {
  Stop();
  child_.reset();
  std::error_code ignored;
  std::filesystem::remove(log_path_, ignored);
}

int EmulatorProcess::Stop() {
  child_->RequestStop();
  return Wait();
}

int EmulatorProcess::Wait(std::chrono::milliseconds timeout) {
  std::optional<ProcessEnd> end = child_->Wait(timeout);
  // On time-out the child is killed, then waited for again so that its end is collected.
  if (!end) {
    child_->Kill();
    end = child_->Wait(std::chrono::hours(1));
  }
  // A nonzero signal means the process did not exit by itself, so there is no status to report.
  return end->signal == 0 ? end->status : -1;
}

// Reads the whole file on each call.
std::string EmulatorProcess::Log() const { return ReadFileOrFail(log_path_); }

}  // namespace nimbo::testing
