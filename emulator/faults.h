#pragma once

#include <grpcpp/server_context.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "emulator/options.h"

namespace nimbo::emulator {

// The failures and delays that the emulator was asked to show (--fail, --latency,
// --operation-fail), for the services to consult. Safe for concurrent use.
class Faults {
 public:
  explicit Faults(const Options& options);

  // At the start of a call of `method` (its short name): holds the call back for the method's
  // latency, less when the caller gives up or Stop is called, then gives the status to answer
  // instead of serving it, or OK to serve it. Each failure answered counts against its --fail.
  grpc::Status Before(grpc::ServerContext* context, const std::string& method);

  // Ends the waits of Before at once (the server is stopping).
  void Stop();

  // Waits at most `timeout` until `calls` calls are being held back by Before; whether they are.
  bool WaitUntilHolding(int calls, std::chrono::milliseconds timeout);

  // The status that create and delete operations finish with instead of their result.
  const std::optional<InjectedStatus>& operation_failure() const { return operation_failure_; }

 private:
  std::mutex mu_;
  std::condition_variable stopped_changed_;
  bool stopped_ = false;
  int holding_ = 0;  // calls waiting out their latency in Before
  std::condition_variable holding_changed_;
  std::map<std::string, std::deque<InjectedFailure>> failures_;  // what is left of each
  const std::map<std::string, std::chrono::nanoseconds> latencies_;
  const std::optional<InjectedStatus> operation_failure_;
};

}  // namespace nimbo::emulator
