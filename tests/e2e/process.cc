/*
 * Runs a child program for the tests and collects what it writes. RunProcess hands over all of
 * standard input at once, then loops reading standard output and standard error until both close
 * or the deadline passes. During that loop it sends the optional signal the first time its
 * condition holds, and afterwards it waits for the exit. RunNimbo builds on it by locating the
 * binary under BuildDir and leaving NO_COLOR unset unless the caller sets it.
 */
#include "e2e/process.h"

#include <algorithm>
#include <cstdlib>

#include "e2e/child_process.h"

namespace nimbo::testing {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  ChildProcess child(
      program, args,
      {options.env, options.cwd, "", options.stderr_terminal, options.terminal_columns});
  child.WriteInputAndClose(options.stdin_data);

  ProcessResult result;
  bool signal_pending = options.signal != 0;
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The deadline is checked before every read, so a program that keeps writing is still killed
    // once the time runs out.
    if (left.count() <= 0) {
      result.timed_out = true;
      child.Kill();
      break;
    }
    if (signal_pending && options.signal_when()) {
      child.Interrupt(options.signal);
      signal_pending = false;
    }
    // While the signal is still due, reads wait at most 5 ms so that signal_when is asked often.
    // Once the signal is sent, a read may wait out all the remaining time.
    const auto wait = signal_pending ? std::min(left, std::chrono::milliseconds(5)) : left;
    if (!child.ReadOutput(wait, &result.out, &result.err)) break;
  }
  const ProcessEnd end = *child.Wait(std::chrono::hours(1));
  result.status = end.signal == 0 ? end.status : -1;
  result.signal = end.signal;
  return result;
}

std::string BuildDir() {
  const char* dir = std::getenv("NIMBO_BUILD_DIR");
  return dir != nullptr ? dir : "build";
}

std::string NimboBinary() { return BuildDir() + "/src/nimbo" NIMBO_EXE_SUFFIX; }

ProcessResult RunNimbo(const std::vector<std::string>& args, const ProcessOptions& options) {
  ProcessOptions with_colour = options;
  // try_emplace keeps any NO_COLOR entry the caller gave. Only when there is none does nullopt
  // unset it for the child.
  with_colour.env.try_emplace("NO_COLOR", std::nullopt);
  return RunProcess(NimboBinary(), args, with_colour);
}

}  // namespace nimbo::testing
