/*
 * Applies configured per-method delays and failures to served calls. Before first holds a call for
 * its method's latency, then answers with the front of that method's failure queue. Stop ends all
 * delays at once. holding_, guarded by the same mutex, counts the calls still waiting, so
 * WaitUntilHolding can tell when they are held.
 */
#include "emulator/faults.h"

namespace nimbo::emulator {

Faults::Faults(const Options& options)
    : latencies_(options.latencies), operation_failure_(options.operation_failure) {
  for (const auto& [method, turns] : options.failures) {
    failures_[method].assign(turns.begin(), turns.end());
  }
}

grpc::Status Faults::Before(grpc::ServerContext* context, const std::string& method) {
  std::unique_lock lock(mu_);
  if (auto latency = latencies_.find(method); latency != latencies_.end()) {
    const auto until = std::chrono::steady_clock::now() + latency->second;
    // gRPC tells of a cancelled call only when asked, so the wait looks every few milliseconds.
    constexpr auto kSlice = std::chrono::milliseconds(20);
    ++holding_;
    holding_changed_.notify_all();
    while (!stopped_ && !context->IsCancelled()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) break;
      stopped_changed_.wait_for(lock,
                                std::min<std::chrono::steady_clock::duration>(until - now, kSlice));
    }
    --holding_;
  }
  auto it = failures_.find(method);
  if (it == failures_.end() || it->second.empty()) return grpc::Status::OK;
  InjectedFailure& next = it->second.front();
  const grpc::Status status(static_cast<grpc::StatusCode>(next.status.code), next.status.message);
  // A count of 0 or less never reaches zero here, so that failure answers every later call. A
  // count of 2 answers two calls, and then the next queued failure takes over.
  if (next.count > 0 && --next.count == 0) it->second.pop_front();
  return status;
}

void Faults::Stop() {
  {
    std::lock_guard lock(mu_);
    stopped_ = true;
  }
  stopped_changed_.notify_all();
}

bool Faults::WaitUntilHolding(int calls, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  return holding_changed_.wait_for(lock, timeout, [&] { return holding_ >= calls; });
}

}  // namespace nimbo::emulator
