// nimbo-emulator: the local API service with in-memory state, for development and tests.
#include <grpc/support/log.h>

#include <memory>
#include <string>
#include <vector>

#include "base/interrupt.h"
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

  nimbo::Result<std::unique_ptr<emulator::Emulator>> started =
      emulator::Emulator::Start(*options, io);
  if (!started.ok()) {
    *io.err << "nimbo-emulator: " << started.error().text() << "\n";
    io.Exit(1);
  }
  std::unique_ptr<emulator::Emulator> server = *std::move(started);
  {
    // Ctrl-C, SIGTERM or the closing of the console stops the service cleanly, as the Shutdown
    // call does; it waits from before the line that tells a caller the service is up.
    nimbo::InterruptibleWait stop_request([&server] { server->RequestStop(); });
    *io.out << "nimbo-emulator listening on " << server->endpoint() << std::endl;
    server->Wait();
  }
  server.reset();
  io.Exit(0);
}
