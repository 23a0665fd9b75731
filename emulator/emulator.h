#pragma once

#include <grpcpp/server.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"
#include "base/io.h"
#include "base/result.h"
#include "emulator/daemon_service.h"
#include "emulator/deployment_service.h"
#include "emulator/deployment_store.h"
#include "emulator/faults.h"
#include "emulator/line_writer.h"
#include "emulator/operation_store.h"
#include "emulator/operations_service.h"
#include "emulator/options.h"
#include "emulator/state_keeper.h"
#include "emulator/timer_queue.h"

namespace nimbo::emulator {

// The local API service: DeploymentService, google.longrunning.Operations and DaemonService on
// one plaintext gRPC server with in-memory state, kept in a state file when the options name
// one. Logs one line per call to io.err (from a thread of its own, see LineWriter) and takes
// deployment times from io.now; `io` must outlive it.
class Emulator {
 public:
  // Loads the state file, if any, and starts serving. An address that cannot be bound (one in
  // use, for instance) or a state file that cannot be used is an error that says why.
  static Result<std::unique_ptr<Emulator>> Start(const Options& options, Io& io);

  // Stops serving if that has not happened yet.
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // host:port with the port actually bound.
  const std::string& endpoint() const { return endpoint_; }

  // Waits at most `timeout` until `calls` calls are held back by their --latency; whether they
  // are. Lets a caller know that a call has reached the emulator before it stops it.
  bool WaitUntilHolding(int calls, std::chrono::milliseconds timeout) {
    return faults_.WaitUntilHolding(calls, timeout);
  }

  // Asks Wait to stop the server. Safe from any thread, also from inside a call.
  void RequestStop();

  // Blocks until a stop is requested, then stops the server: calls in flight are answered,
  // new ones refused.
  void Wait();

 private:
  Emulator(const Options& options, Io& io);
  void Shutdown();

  LineWriter log_;  // first: the server's request log writes to it until the server is gone
  DeploymentStore deployments_;
  OperationStore operations_;
  StateKeeper state_;
  Faults faults_;
  TimerQueue timers_;  // after what its tasks use; it stops before they go
  DeploymentServiceImpl deployment_service_;
  OperationsServiceImpl operations_service_;
  DaemonServiceImpl daemon_service_;
  std::unique_ptr<grpc::Server> server_;
  std::string endpoint_;

  std::mutex mu_;
  std::condition_variable stop_requested_changed_;
  bool stop_requested_ = false;
  bool shut_down_ = false;
};

}  // namespace nimbo::emulator
