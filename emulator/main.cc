// nimbo-emulator: the local API service with in-memory state, for development and tests.
#include <grpc/support/log.h>
#include <pthread.h>
#include <signal.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/io.h"
#include "emulator/emulator.h"
#include "emulator/options.h"

int main(int argc, char** argv) {
  using nimbo::Error;
  namespace emulator = nimbo::emulator;
  nimbo::Io& io = nimbo::Io::Process();

  nimbo::Result<std::string> working_dir = io.getcwd();
  const std::string cwd = working_dir.ok() ? *working_dir : ".";
  nimbo::Result<emulator::Options> options = emulator::ParseOptions({argv + 1, argv + argc}, cwd);
  if (!options.ok()) {
    *io.err << "nimbo-emulator: " << options.error().text() << "\n\n" << emulator::Usage();
    io.Exit(2);
  }
  if (options->help) {
    *io.out << emulator::Usage();
    io.Exit(0);
  }

  // gRPC's own log lines repeat our messages in its internal notation; GRPC_VERBOSITY asks for
  // them back.
  if (!io.getenv("GRPC_VERBOSITY")) gpr_set_log_function([](gpr_log_func_args*) {});

  // Blocked before any thread starts, so only the waiter below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  nimbo::Result<std::unique_ptr<emulator::Emulator>> started =
      emulator::Emulator::Start(*options, io);
  if (!started.ok()) {
    *io.err << "nimbo-emulator: " << started.error().text() << "\n";
    io.Exit(1);
  }
  std::unique_ptr<emulator::Emulator> server = *std::move(started);
  *io.out << "nimbo-emulator listening on " << server->endpoint() << std::endl;

  std::thread signal_waiter([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    server->RequestStop();
  });
  server->Wait();
  // Stopped by Shutdown rather than a signal: wake the waiter with the signal it waits for.
  pthread_kill(signal_waiter.native_handle(), SIGTERM);
  signal_waiter.join();
  server.reset();
  io.Exit(0);
}
