#include "rpc/response_handlers.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/grpc_code.h"
#include "base/interrupt.h"

namespace nimbo::rpc {
namespace {

constexpr int kNotFound = 5;

class connectionOperationsClient : public OperationsClient {
 public:
  explicit connectionOperationsClient(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}

  Error GetOperation(grpc::ClientContext* ctx,
                     const google::longrunning::GetOperationRequest& request,
                     google::longrunning::Operation* response) override {
    return conn_->Call("/google.longrunning.Operations/GetOperation", ctx, request, response);
  }

 private:
  std::shared_ptr<Connection> conn_;
};

// The details list as "[d1 d2]", each in the compact text form.
std::string formatDetails(const google::rpc::Status& status) {
  std::vector<std::string> parts;
  for (const google::protobuf::Any& detail : status.details()) {
    parts.push_back(detail.ShortDebugString());
  }
  return fmt::format("[{}]", fmt::join(parts, " "));
}

// The poll in flight, for the interrupt watcher to cancel.
class InFlightPoll {
 public:
  void Start(grpc::ClientContext* ctx) {
    std::lock_guard lock(mu_);
    ctx_ = ctx;
  }
  void Finish() { Start(nullptr); }
  void Cancel() {
    std::lock_guard lock(mu_);
    if (ctx_ != nullptr) ctx_->TryCancel();
  }

 private:
  std::mutex mu_;
  grpc::ClientContext* ctx_ = nullptr;
};

// Polls until the operation is done and returns its last state, or nothing when the wait was
// interrupted and the process's exit returned (as a test's may). Ctrl-C or SIGTERM during the
// wait ends it at once, cancelling a poll in flight (the pauses end early too, see
// SleepUnlessInterrupted), and ends the process with the shell's status for that signal (130,
// 143); the operation itself goes on. Once this returns, a signal has its usual effect again.
std::pair<std::optional<google::longrunning::Operation>, Error> pollUntilDone(
    const google::longrunning::Operation& initialOp, globalopts::GlobalOpts* globalOpts,
    log::Logger& logger, std::chrono::nanoseconds pollInterval, OperationsClient& client) {
  InFlightPoll inFlight;
  InterruptibleWait wait([&inFlight] { inFlight.Cancel(); });
  google::longrunning::Operation current = initialOp;
  while (true) {
    std::unique_ptr<grpc::ClientContext> ctx = globalOpts->ToContext();
    google::longrunning::GetOperationRequest request;
    request.set_name(current.name());
    google::longrunning::Operation answer;
    // Registered before the check, so that a signal arriving in between cancels the call.
    inFlight.Start(ctx.get());
    Error err;
    if (wait.Signal() == 0) err = client.GetOperation(ctx.get(), request, &answer);
    inFlight.Finish();
    if (const int signo = wait.Signal(); signo != 0) {
      logger.Warnf("Stopped waiting for operation {}; it goes on in the service.",
                   initialOp.name());
      globalOpts->io().exit(128 + signo);
      return {std::nullopt, Error()};
    }
    if (err) {
      const auto& status = err.grpc_status();
      if (status && isUserError(status->code)) {
        return {std::nullopt, Error::Format("Long running operation failed with error {}: {}",
                                            GrpcCodeName(status->code), status->message)};
      }
      logger.Warnf("Failed to get long running operation status: {}", err);
      current = initialOp;
      globalOpts->io().sleep(pollInterval);
      continue;
    }
    current = std::move(answer);
    if (current.done()) return {std::move(current), Error()};
    globalOpts->io().sleep(pollInterval);
  }
}

}  // namespace

bool isUserError(int code) { return code == kNotFound; }

Error GenericHandleResponseAsJSON(const google::protobuf::Message& message,
                                  globalopts::GlobalOpts* globalOpts) {
  auto [logger, err] = globalOpts->ToLogger();
  if (err) return err;
  logger->GuaranteedOutputProto(&message);
  return Error();
}

std::pair<std::unique_ptr<OperationsClient>, Error> CreateOperationClient(
    globalopts::GlobalOpts* globalOpts) {
  auto [conn, err] = globalOpts->ToGRPCClientConn();
  if (err) return {nullptr, err};
  return {std::make_unique<connectionOperationsClient>(std::move(conn)), Error()};
}

Error GenericHandleLongRunningResponseAsJSON(const google::longrunning::Operation& initialOp,
                                             globalopts::GlobalOpts* globalOpts,
                                             std::chrono::nanoseconds pollInterval,
                                             const CastFn& castFn, OperationsClient& client) {
  auto [logger, loggerErr] = globalOpts->ToLogger();
  if (loggerErr) return loggerErr;

  auto [done, pollErr] = pollUntilDone(initialOp, globalOpts, *logger, pollInterval, client);
  if (pollErr || !done) return pollErr;
  const google::longrunning::Operation& current = *done;

  if (current.has_error()) {
    const google::rpc::Status& status = current.error();
    std::string text = fmt::format("Long running operation failed with error {}: {} ({})",
                                   status.code(), status.message(), formatDetails(status));
    logger->DetailedErrorf("{}", text);
    return Error::New(text);
  }
  auto [result, castErr] = castFn(current.has_response() ? &current.response() : nullptr);
  if (castErr) {
    return Error::Format("Failed to unmarshall long running operation response: {}", castErr);
  }
  return GenericHandleResponseAsJSON(*result, globalOpts);
}

}  // namespace nimbo::rpc
