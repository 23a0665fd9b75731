#include "emulator/emulator.h"

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "emulator/request_log.h"

namespace nimbo::emulator {
namespace {

// Requests above kMaxRequestBytes but below this reach the service, which refuses them in its
// own words; beyond it gRPC refuses them itself.
constexpr int kTransportLimitBytes = 64 << 20;

// The usual reasons in the same words on every platform (Windows words them differently, and
// Wine not at all).
std::string BindErrorText(const boost::system::error_code& error) {
  namespace errc = boost::system::errc;
  if (error == errc::address_in_use) return "Address already in use";
  if (error == errc::address_not_available) return "Cannot assign requested address";
  return error.message();
}

// Why the address cannot be bound, found by trying it with a plain socket, since the server
// only reports that it failed ("Address already in use", "Cannot assign requested address").
std::string BindFailure(std::string host, int port) {
  namespace asio = boost::asio;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  std::string reason = "the address is in use or not available";
  asio::io_context context;
  boost::system::error_code error;
  const auto found = asio::ip::tcp::resolver(context).resolve(
      host, std::to_string(port), asio::ip::resolver_base::flags(), error);
  if (error) return reason;
  for (const auto& entry : found) {
    asio::ip::tcp::acceptor probe(context);
    if (probe.open(entry.endpoint().protocol(), error)) continue;
    if (probe.bind(entry.endpoint(), error)) reason = BindErrorText(error);
  }
  return reason;
}

}  // namespace

Emulator::Emulator(const Options& options, Io& io)
    : log_(*io.err),
      deployments_(io.now),
      state_(options.state_file, deployments_, operations_, log_),
      faults_(options),
      deployment_service_(deployments_, operations_, state_, faults_, timers_,
                          options.operation_delay),
      operations_service_(operations_, faults_),
      daemon_service_(options.project_file, faults_, [this] { RequestStop(); }) {}

Result<std::unique_ptr<Emulator>> Emulator::Start(const Options& options, Io& io) {
  std::unique_ptr<Emulator> emulator(new Emulator(options, io));
  if (Error error = emulator->state_.Load()) return error;
  emulator->deployment_service_.ResumePending();
  std::string address = fmt::format("{}:{}", options.host, options.port);
  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort(address, grpc::InsecureServerCredentials(), &port);
  // Without this a second server could share the port and steal half the connections.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  builder.SetMaxReceiveMessageSize(kTransportLimitBytes);
  builder.RegisterService(&emulator->deployment_service_);
  builder.RegisterService(&emulator->operations_service_);
  builder.RegisterService(&emulator->daemon_service_);
  std::vector<std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>> log;
  log.push_back(std::make_unique<RequestLogFactory>(emulator->log_));
  builder.experimental().SetInterceptorCreators(std::move(log));
  emulator->server_ = builder.BuildAndStart();
  if (emulator->server_ == nullptr || port == 0) {
    return Error::Format("cannot listen on {}: {}", address,
                         BindFailure(options.host, options.port));
  }
  emulator->endpoint_ = fmt::format("{}:{}", options.host, port);
  return emulator;
}

Emulator::~Emulator() { Shutdown(); }

void Emulator::RequestStop() {
  {
    std::lock_guard lock(mu_);
    stop_requested_ = true;
  }
  stop_requested_changed_.notify_all();
}

void Emulator::Wait() {
  {
    std::unique_lock lock(mu_);
    stop_requested_changed_.wait(lock, [this] { return stop_requested_; });
  }
  Shutdown();
}

void Emulator::Shutdown() {
  {
    std::lock_guard lock(mu_);
    if (shut_down_ || server_ == nullptr) return;
    shut_down_ = true;
  }
  // Calls take far less than the grace period, once the latencies asked for end; it is mostly
  // spent waiting for idle client connections to close, after which they are cut.
  faults_.Stop();
  server_->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(500));
  server_->Wait();
}

}  // namespace nimbo::emulator
