/*
 * Installs, once per process, an engine factory that hands gRPC a LazyEventEngine, and implements
 * that engine as a forwarder. Every operation goes through Engine(), which under mu_ creates
 * gRPC's built-in engine on first use and returns that same engine on every later call. Only
 * started() and IsWorkerThread() can answer without starting the engine.
 */
#include "client/lazy_event_engine.h"

#include <mutex>
#include <utility>

namespace nimbo::client {

namespace ee = grpc_event_engine::experimental;

void StartEventEnginesOnFirstUse() {
  static std::once_flag once;
  // call_once ensures that repeated or concurrent calls install the factory only once.
  std::call_once(
      once, [] { ee::SetEventEngineFactory([] { return std::make_unique<LazyEventEngine>(); }); });
}

bool LazyEventEngine::started() const {
  // The lock means a check that races with the first Engine() sees either null or the fully
  // created engine.
  absl::MutexLock lock(&mu_);
  return engine_ != nullptr;
}

ee::EventEngine& LazyEventEngine::Engine() {
  // Creation happens under the lock, so two threads making a first call together create one
  // engine. engine_ is assigned only here, which keeps the returned reference valid.
  absl::MutexLock lock(&mu_);
  if (engine_ == nullptr) {
    // The built-in engine comes from the built-in factory, which ours replaced; every engine
    // made from now on is a built-in one at once.
    ee::EventEngineFactoryReset();
    // The reset must come first: with our factory still installed, CreateEventEngine would return
    // another LazyEventEngine instead of a real engine.
    engine_ = ee::CreateEventEngine();
  }
  return *engine_;
}

absl::StatusOr<std::unique_ptr<ee::EventEngine::Listener>> LazyEventEngine::CreateListener(
    Listener::AcceptCallback on_accept, absl::AnyInvocable<void(absl::Status)> on_shutdown,
    const ee::EndpointConfig& config,
    std::unique_ptr<ee::MemoryAllocatorFactory> memory_allocator_factory) {
  return Engine().CreateListener(std::move(on_accept), std::move(on_shutdown), config,
                                 std::move(memory_allocator_factory));
}

ee::EventEngine::ConnectionHandle LazyEventEngine::Connect(OnConnectCallback on_connect,
                                                           const ResolvedAddress& addr,
                                                           const ee::EndpointConfig& args,
                                                           ee::MemoryAllocator memory_allocator,
                                                           Duration timeout) {
  return Engine().Connect(std::move(on_connect), addr, args, std::move(memory_allocator), timeout);
}

bool LazyEventEngine::CancelConnect(ConnectionHandle handle) {
  return Engine().CancelConnect(handle);
}

// An engine that has not started has no worker threads.
bool LazyEventEngine::IsWorkerThread() { return started() && Engine().IsWorkerThread(); }

std::unique_ptr<ee::EventEngine::DNSResolver> LazyEventEngine::GetDNSResolver(
    const DNSResolver::ResolverOptions& options) {
  return Engine().GetDNSResolver(options);
}

void LazyEventEngine::Run(Closure* closure) { Engine().Run(closure); }

void LazyEventEngine::Run(absl::AnyInvocable<void()> closure) { Engine().Run(std::move(closure)); }

ee::EventEngine::TaskHandle LazyEventEngine::RunAfter(Duration when, Closure* closure) {
  return Engine().RunAfter(when, closure);
}

ee::EventEngine::TaskHandle LazyEventEngine::RunAfter(Duration when,
                                                      absl::AnyInvocable<void()> closure) {
  return Engine().RunAfter(when, std::move(closure));
}

bool LazyEventEngine::Cancel(TaskHandle handle) { return Engine().Cancel(handle); }

}  // namespace nimbo::client
