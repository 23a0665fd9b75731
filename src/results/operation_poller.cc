#include "results/operation_poller.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/grpc_code.h"
#include "base/interrupt.h"
#include "text/line_breaks.h"

namespace nimbo::results {
namespace {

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

// While it lives, shows "Waiting for operation <name>… <seconds>s" through the logger once a
// second, from a thread of its own so that a slow poll does not stop the count. Nothing where
// the logger shows no status. On a narrow terminal the name is cut, never the count.
class WaitStatus {
 public:
  WaitStatus(log::Logger& logger, const std::string& name) : logger_(logger) {
    if (!logger.ShowsStatus()) return;
    thread_ = std::thread([this, text = "Waiting for operation " + name] { Count(text); });
  }
  ~WaitStatus() { Stop(); }
  WaitStatus(const WaitStatus&) = delete;
  WaitStatus& operator=(const WaitStatus&) = delete;

  // Ends the count and erases the status.
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mu_);
      stopped_ = true;
    }
    wake_.notify_one();
    thread_.join();
    logger_.Status("", "");
  }

 private:
  void Count(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mu_);
    for (int seconds = 1;; ++seconds) {
      if (wake_.wait_until(lock, start + std::chrono::seconds(seconds),
                           [this] { return stopped_; })) {
        return;
      }
      logger_.Status(text, fmt::format("\u2026 {}s", seconds));
    }
  }

  log::Logger& logger_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

bool isUserError(int code) { return code == grpc_code::kNotFound; }

bool IsFinalPollFailure(const Error& err) {
  if (!err.grpc_status()) return false;
  // The same question brings the same answer.
  if (err.kind() == Error::Kind::kUndecodableAnswer) return true;
  switch (const int code = err.grpc_status()->code) {
    case grpc_code::kInvalidArgument:
    case grpc_code::kPermissionDenied:
    case grpc_code::kResourceExhausted:
    case grpc_code::kUnimplemented:
    case grpc_code::kDataLoss:
    case grpc_code::kUnauthenticated:
      return true;
    default:
      return isUserError(code);
  }
}

Result<google::longrunning::Operation> OperationPoller::Poll(
    const google::longrunning::Operation& initial_op, OperationsClient& client) {
  InFlightPoll in_flight;
  InterruptibleWait wait([&in_flight] { in_flight.Cancel(); });
  WaitStatus wait_status(logger_, initial_op.name());
  google::longrunning::Operation current = initial_op;
  while (true) {
    std::unique_ptr<grpc::ClientContext> ctx = new_context_();
    google::longrunning::GetOperationRequest request;
    request.set_name(current.name());
    google::longrunning::Operation answer;
    // Registered before the check, so that a signal arriving in between cancels the call.
    in_flight.Start(ctx.get());
    Error err;
    if (wait.Signal() == 0) err = client.GetOperation(ctx.get(), request, &answer);
    in_flight.Finish();
    if (const int signo = wait.Signal(); signo != 0) {
      wait_status.Stop();
      logger_.Warnf("Stopped waiting for operation {}; it goes on in the service.",
                    text::EscapeLineBreaks(initial_op.name()));
      io_.Exit(InterruptedExitStatus(signo));
    }
    if (err) {
      if (IsFinalPollFailure(err)) {
        const Error::GrpcStatus& status = *err.grpc_status();
        return Error::Format("Long running operation failed with error {}: {}",
                             GrpcCodeName(status.code), text::EscapeLineBreaks(status.message));
      }
      logger_.Warnf("Failed to get long running operation status: {}",
                    text::EscapeLineBreaks(err.text()));
      current = initial_op;
      io_.sleep(poll_interval_);
      continue;
    }
    current = std::move(answer);
    if (current.done()) return current;
    io_.sleep(poll_interval_);
  }
}

}  // namespace nimbo::results
