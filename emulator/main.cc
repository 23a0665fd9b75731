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

  std::string cwd_error;
  std::string cwd = io.getcwd(&cwd_error).value_or(".");
  emulator::Options options;
  if (Error error = emulator::ParseOptions({argv + 1, argv + argc}, cwd, &options)) {
    *io.err << "nimbo-emulator: " << error.text() << "\n\n" << emulator::Usage();
    io.exit(2);
    return 2;
  }
  if (options.help) {
    *io.out << emulator::Usage();
    io.exit(0);
    return 0;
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

  std::unique_ptr<emulator::Emulator> server;
  if (Error error = emulator::Emulator::Start(options, io, &server)) {
    *io.err << "nimbo-emulator: " << error.text() << "\n";
    io.exit(1);
    return 1;
  }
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
  io.exit(0);
  return 0;
}
