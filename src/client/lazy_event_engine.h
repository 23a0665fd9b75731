#pragma once

#include <absl/synchronization/mutex.h>
#include <grpc/event_engine/event_engine.h>

#include <memory>

namespace nimbo::client {

// Makes gRPC's event engines start on first use instead of when a channel is created: the
// default engine starts its worker threads at once, and a unary call over a channel never
// uses it, so a one-call run would pay for threads it does not need. Call before the first
// channel is created; later calls do nothing.
//
// This leans on gRPC's experimental engine factory (SetEventEngineFactory, CreateEventEngine);
// lazy_event_engine_test fails if an upgrade stops consulting the factory or changes what a
// call needs from the engine.
void StartEventEnginesOnFirstUse();

// The engine that the factory hands out: it creates gRPC's built-in engine the first time it
// is asked to do anything and forwards everything to it.
class LazyEventEngine : public grpc_event_engine::experimental::EventEngine {
 public:
  LazyEventEngine() = default;

  bool started() const;

  absl::StatusOr<std::unique_ptr<Listener>> CreateListener(
      Listener::AcceptCallback on_accept, absl::AnyInvocable<void(absl::Status)> on_shutdown,
      const grpc_event_engine::experimental::EndpointConfig& config,
      std::unique_ptr<grpc_event_engine::experimental::MemoryAllocatorFactory>
          memory_allocator_factory) override;
  ConnectionHandle Connect(OnConnectCallback on_connect, const ResolvedAddress& addr,
                           const grpc_event_engine::experimental::EndpointConfig& args,
                           grpc_event_engine::experimental::MemoryAllocator memory_allocator,
                           Duration timeout) override;
  bool CancelConnect(ConnectionHandle handle) override;
  bool IsWorkerThread() override;
  std::unique_ptr<DNSResolver> GetDNSResolver(const DNSResolver::ResolverOptions& options) override;
  void Run(Closure* closure) override;
  void Run(absl::AnyInvocable<void()> closure) override;
  TaskHandle RunAfter(Duration when, Closure* closure) override;
  TaskHandle RunAfter(Duration when, absl::AnyInvocable<void()> closure) override;
  bool Cancel(TaskHandle handle) override;

 private:
  EventEngine& Engine();

  mutable absl::Mutex mu_;
  std::unique_ptr<EventEngine> engine_;
};

}  // namespace nimbo::client
