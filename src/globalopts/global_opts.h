#pragma once

#include <grpcpp/client_context.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/token_source.h"
#include "base/error.h"
#include "base/io.h"
#include "base/result.h"
#include "cli/command.h"
#include "client/connection.h"
#include "log/logger.h"

namespace nimbo::globalopts {

inline constexpr uint16_t defaultLocalPort = 9876;
inline constexpr std::chrono::nanoseconds DefaultRequestTimeout = std::chrono::seconds(10);
// "127.0.0.1:9876"
extern const std::string defaultLocalEndpoint;
// The cloud Platform API: the build's cloud host and port 443.
std::string CloudEndpoint();

// The global options of one run, shared by pointer with every command. The parser writes
// the flag values while it parses; afterwards the record is only read.
class GlobalOpts {
 public:
  std::string LogLevel = "info";
  bool JSONOutput = false;

  static std::unique_ptr<GlobalOpts> NewGlobalOptsWithDefaults(Io& io);

  // Registers --json, --log_level, --request_timeout, the hidden --cloud and --endpoint on
  // the command's persistent flags.
  void AddFlags(cli::Command& cmd);

  bool IsCloud() const { return use_cloud_endpoint_; }

  // A fresh logger for the configured level and mode, with the marshal-error handler set, and
  // a handler that ends the run with status 1 when standard output cannot be written: a result
  // that was not delivered is a failure.
  Result<std::unique_ptr<log::Logger>> ToLogger() const;

  // A call context whose deadline is now plus the request time-out.
  std::unique_ptr<grpc::ClientContext> ToContext() const;
  client::ClientOptions ToGRPCClientOpts(std::shared_ptr<auth::TokenSource> tokens) const;
  Result<std::shared_ptr<client::Connection>> ToGRPCClientConn() const;

  Io& io() const { return *io_; }

  // Tests point the cloud mode at local servers.
  void SetCloudEndpointForTesting(std::string endpoint) { cloud_endpoint_ = std::move(endpoint); }
  void SetOAuthConfigForTesting(auth::OAuthConfig config) { oauth_config_ = std::move(config); }

 private:
  explicit GlobalOpts(Io& io);

  Io* io_;
  std::chrono::nanoseconds timeout_ = DefaultRequestTimeout;
  std::string endpoint_;
  bool use_cloud_endpoint_ = false;
  std::string cloud_endpoint_;
  auth::OAuthConfig oauth_config_ = auth::DefaultOauthConfig();
  // Loaded on the first cloud connection and shared by every later one, so that one run
  // fetches its access token once however many connections it opens.
  mutable std::optional<Result<std::shared_ptr<auth::TokenSource>>> tokens_;
};

// Says on standard error, if that can be written, that the output could not be written and why.
void ReportUnwrittenOutput(Io& io, const std::string& why);

// Wraps the command's current help function so that the help page never lists --cloud.
void HideCloudGlobalOption(cli::Command& cmd);

}  // namespace nimbo::globalopts
