#include "cmds/entry.h"

#include <fmt/ostream.h>
#include <google/protobuf/stubs/logging.h>
#include <grpc/support/log.h>

#include <cerrno>
#include <optional>
#include <ostream>

#include "base/system_error_text.h"
#include "cli/required.h"
#include "cmds/root.h"
#include "errors/rewrite_grpc_error.h"
#include "errors/unknown_error_rewriting.h"
#include "errors/user_facing_error.h"

namespace nimbo::cmds {
namespace {

// What the error exit lists when the parser reports unset required flags: those of the command
// that was running, inherited ones included.
std::vector<errors::UnsetRequiredFlag> UnsetRequiredFlagsOf(cli::Command* cmd) {
  std::vector<errors::UnsetRequiredFlag> unset;
  if (cmd == nullptr) return unset;
  for (const cli::Flag* flag : cli::UnsetRequiredFlags(cmd->Flags())) {
    unset.push_back({flag->shorthand, flag->name, flag->usage});
  }
  return unset;
}

}  // namespace

void handleErrorAndExit(globalopts::GlobalOpts* global_opts, const Error& err,
                        cli::Command* actual_cmd) {
  Io& io = global_opts->io();
  Result<std::unique_ptr<log::Logger>> logger = global_opts->ToLogger();
  if (!logger.ok()) {
    fmt::print(*io.err, "Warning: failed to create logger: {}\n", logger.error());
    fmt::print(*io.out, "Encountered an error during command execution: {}\n", err);
    io.Exit(1);
  }
  std::optional<errors::UserFacingError> chosen = errors::UnwrapUserFacingError(err);
  if (!chosen) {
    if (auto grpc_err = errors::UnwrapGRPCErrorAsUserFacingError(err)) {
      chosen = errors::RewriteGRPCErrorMessage(*grpc_err, global_opts->IsCloud());
    } else {
      chosen = errors::RewriteUnknownMessage(err, UnsetRequiredFlagsOf(actual_cmd));
    }
  }
  // The run has failed already: an error line that cannot be written is reported, and the
  // failure keeps its own exit code.
  (*logger)->SetOutputWriteErrorHandler(
      [&io](const std::string& why) { globalopts::ReportUnwrittenOutput(io, why); });
  (*logger)->UserFacingError(&*chosen);
  io.Exit(chosen->ExitCode());
}

void Main(Io& io) {
  std::unique_ptr<globalopts::GlobalOpts> global_opts =
      globalopts::GlobalOpts::NewGlobalOptsWithDefaults(io);
  Main(io, *global_opts);
}

void Main(Io& io, globalopts::GlobalOpts& global_opts) {
  // The libraries' own diagnostics must never reach the user's streams: everything the tool
  // prints goes through its Logger.
  google::protobuf::SetLogHandler(nullptr);
  gpr_set_log_function([](gpr_log_func_args*) {});
  std::unique_ptr<cli::Command> root = NewRootCmd(&global_opts);
  std::vector<std::string> args;
  if (!io.argv.empty()) args.assign(io.argv.begin() + 1, io.argv.end());
  auto [actual_cmd, err] = root->ExecuteC(args);
  if (err) handleErrorAndExit(&global_opts, err, actual_cmd);
  // Help pages and completion scripts are written past the Logger; they count as results too.
  // A stream that failed already is flushed once more to learn why.
  const bool failed = !*io.out;
  io.out->clear();
  errno = 0;
  io.out->flush();
  if (failed || !*io.out) {
    globalopts::ReportUnwrittenOutput(io, WriteFailureText(errno));
    io.Exit(1);
  }
  io.Exit(0);
}

}  // namespace nimbo::cmds
