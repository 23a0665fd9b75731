/*
 * Follows a long-running operation with repeated GetOperation calls until an answer reports done,
 * pausing poll_interval between calls. An InterruptibleWait watches for signals through the whole
 * loop and, through InFlightPoll, cancels the call in progress; a caught signal ends the process.
 * Failed polls are retried unless their gRPC code is in the final set.
 */
#include "rpc/operation_poller.h"

#include <mutex>
#include <utility>

#include "base/grpc_code.h"
#include "base/interrupt.h"
#include "text/line_breaks.h"

namespace nimbo::rpc {
namespace {

constexpr int kInvalidArgument = 3;
constexpr int kNotFound = 5;
constexpr int kPermissionDenied = 7;
constexpr int kResourceExhausted = 8;
constexpr int kUnimplemented = 12;
constexpr int kUnauthenticated = 16;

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
  // Guards ctx_, which the loop sets and clears while the watcher's callback may read it at any
  // moment.
  std::mutex mu_;
  grpc::ClientContext* ctx_ = nullptr;
};

}  // namespace

bool isUserError(int code) { return code == kNotFound; }

// InvalidArgument, PermissionDenied, ResourceExhausted, Unimplemented, Unauthenticated and
// NotFound end the wait; every other code is retried.
bool IsFinalPollFailure(int code) {
  switch (code) {
    case kInvalidArgument:
    case kPermissionDenied:
    case kResourceExhausted:
    case kUnimplemented:
    case kUnauthenticated:
      return true;
    default:
      return isUserError(code);
  }
}

Result<google::longrunning::Operation> OperationPoller::Poll(
    const google::longrunning::Operation& initial_op, OperationsClient& client) {
  InFlightPoll in_flight;
  InterruptibleWait wait([&in_flight] { in_flight.Cancel(); });
  google::longrunning::Operation current = initial_op;
  while (true) {
    std::unique_ptr<grpc::ClientContext> ctx = new_context_();
    google::longrunning::GetOperationRequest request;
    request.set_name(current.name());
    google::longrunning::Operation answer;
    // Registered before the check, so that a signal arriving in between cancels the call.
    in_flight.Start(ctx.get());
    Error err;
    // No call is made once a signal has been seen; the check just below then exits.
    if (wait.Signal() == 0) err = client.GetOperation(ctx.get(), request, &answer);
    in_flight.Finish();
    if (const int signo = wait.Signal(); signo != 0) {
      logger_.Warnf("Stopped waiting for operation {}; it goes on in the service.",
                    text::EscapeLineBreaks(initial_op.name()));
      // Uses the shell's status for the signal, e.g. SIGINT (2) gives 130.
      io_.Exit(128 + signo);
    }
    if (err) {
      const auto& status = err.grpc_status();
      // An error with no gRPC status is always retried.
      if (status && IsFinalPollFailure(status->code)) {
        return Error::Format("Long running operation failed with error {}: {}",
                             GrpcCodeName(status->code), text::EscapeLineBreaks(status->message));
      }
      logger_.Warnf("Failed to get long running operation status: {}",
                    text::EscapeLineBreaks(err.text()));
      // Later polls ask again under the starting operation's name.
      current = initial_op;
      io_.sleep(poll_interval_);
      continue;
    }
    current = std::move(answer);
    // Only the service's answer counts: a starting operation that is already marked done is still
    // polled once.
    if (current.done()) return current;
    io_.sleep(poll_interval_);
  }
}

}  // namespace nimbo::rpc
