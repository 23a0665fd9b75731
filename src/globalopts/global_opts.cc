/*
 * Holds the per-run global options. AddFlags binds the persistent flags to the fields and the
 * parser fills them; after that, the To* methods only read them. ToLogger builds the output
 * logger. ToContext gives each call its deadline. ToGRPCClientOpts chooses between the cloud and
 * local targets, and ToGRPCClientConn checks the endpoint and dials. The cloud token source is
 * loaded on the first cloud connection and cached in the mutable tokens_, so the const methods can
 * share it.
 */
#include "globalopts/global_opts.h"

#include <fmt/format.h>

#include <ostream>

#include "auth/proxy_settings.h"
#include "auth/trusted_roots.h"
#include "base/result.h"
#include "base/time_arithmetic.h"
#include "cli/completion.h"
#include "errors/unknown_error_rewriting.h"
#include "errors/user_facing_error.h"
#include "globalopts/version.h"
#include "globalopts_build_settings.h"
#include "log/human_logger.h"
#include "log/level.h"
#include "log/programmatic_logger.h"
#include "text/go_quote.h"
#include "text/host_port.h"

namespace nimbo::globalopts {

const std::string defaultLocalEndpoint = fmt::format("127.0.0.1:{}", defaultLocalPort);

std::string CloudEndpoint() { return std::string(NIMBO_BUILD_CLOUD_HOST) + ":443"; }

// The constructor is private, so instances come only from NewGlobalOptsWithDefaults. The Io must
// outlive the options and every logger made from them, because only its address is kept.
GlobalOpts::GlobalOpts(Io& io)
    : io_(&io), endpoint_(defaultLocalEndpoint), cloud_endpoint_(CloudEndpoint()) {}

std::unique_ptr<GlobalOpts> GlobalOpts::NewGlobalOptsWithDefaults(Io& io) {
  // Calls new directly because std::make_unique cannot reach the private constructor.
  return std::unique_ptr<GlobalOpts>(new GlobalOpts(io));
}

void GlobalOpts::AddFlags(cli::Command& cmd) {
  cli::FlagSet& flags = cmd.PersistentFlags();
  flags.BoolVar(&JSONOutput, "json", "", false,
                "Enables machine-friendly mode, outputing JSON. Useful when calling "
                "programmatically and parsing output.");
  // The levels a user picks from, also offered by shell completion.
  const std::vector<std::string> levels = {"error", "warn", "info", "debug", "trace"};
  // The help text and the completion annotation both come from the same levels list, so they
  // cannot disagree.
  cli::Flag* log_level = flags.StringVar(
      &LogLevel, "log_level", "", "info",
      fmt::format("Changes the log level. Use one of: {}.", fmt::join(levels, ", ")));
  log_level->annotations[std::string(cli::kCompletionValuesAnnotation)] = levels;
  flags.DurationVar(&timeout_, "request_timeout", "", DefaultRequestTimeout,
                    "The request timeout for network requests.");
  flags.BoolVar(&use_cloud_endpoint_, "cloud", "", false,
                fmt::format("When set to true, the CLI will connect to Cloud Platform API, rather "
                            "than Local Platform API which is expected to be running on localhost "
                            "on default port ({}). This is an equivalent of specifying "
                            "'--{}={}' flag. If you'd like to customise the port or the hostname, "
                            "please use '--{}' flag.",
                            defaultLocalPort, "endpoint", CloudEndpoint(), "endpoint"));
  (void)flags.MarkHidden("cloud");
  // The value is not checked at parse time; ToGRPCClientConn validates it, and only in local mode.
  flags.StringVar(&endpoint_, "endpoint", "", defaultLocalEndpoint,
                  "The Platform API endpoint to connect to in format '<host>:<port>'.");
}

Result<std::unique_ptr<log::Logger>> GlobalOpts::ToLogger() const {
  Result<log::Level> level = log::ParseLevel(LogLevel);
  // An unknown level name returns the parse error, and no logger is built.
  if (!level.ok()) return level.error();
  std::unique_ptr<log::Logger> logger = JSONOutput ? log::NewProgrammaticJSONLogger(*level, *io_)
                                                   : log::NewHumanFriendlyLogger(*level, *io_);
  // The handlers capture the logger's raw pointer. They are owned by that logger, so it is alive
  // whenever they run.
  log::Logger* raw = logger.get();
  Io* io = io_;
  logger->SetMarshallErrorHandler([raw, io](const Error& marshal_err) {
    // A value the logger could not render becomes a catch-all user-facing error, is reported
    // through this same logger, and ends the run with that error's code.
    errors::UserFacingError u = errors::UnknownErrorCatchAll(marshal_err);
    raw->UserFacingError(&u);
    io->Exit(u.ExitCode());
  });
  logger->SetOutputWriteErrorHandler([io](const std::string& why) {
    ReportUnwrittenOutput(*io, why);
    io->Exit(1);
  });
  return logger;
}

std::unique_ptr<grpc::ClientContext> GlobalOpts::ToContext() const {
  auto ctx = std::make_unique<grpc::ClientContext>();
  // A time-out at or below zero has passed already, however large; a huge one stays in the
  // future instead of wrapping around.
  const auto now = std::chrono::system_clock::now();
  // For example, --request_timeout=-5s or 0 gives a deadline of now, 90s gives now plus 90
  // seconds, and 2562047h saturates instead of overflowing into the past.
  ctx->set_deadline(timeout_ <= std::chrono::nanoseconds::zero() ? now
                                                                 : SaturatingAdd(now, timeout_));
  return ctx;
}

client::ClientOptions GlobalOpts::ToGRPCClientOpts(
    std::shared_ptr<auth::TokenSource> tokens) const {
  client::ClientOptions opts;
  opts.user_agent = DefaultUserAgent;
  // Only cloud mode carries a token source, trusted roots and environment proxies. The local
  // target gets none of them, so it never goes through a proxy.
  if (use_cloud_endpoint_) {
    opts.target = cloud_endpoint_;
    opts.cloud = true;
    opts.token_source = std::move(tokens);
    opts.roots_file = auth::TrustedRootsFile(io_->getenv);
    opts.proxies = auth::ProxySettings::FromEnvironment(io_->getenv);
  } else {
    opts.target = endpoint_;
    opts.cloud = false;
  }
  return opts;
}

Result<std::shared_ptr<client::Connection>> GlobalOpts::ToGRPCClientConn() const {
  // The transport would read a port beyond 65535 modulo 2^16, and anything after the port as
  // part of it: refuse what is not plainly host:port before dialling.
  if (!use_cloud_endpoint_ && !text::ParseHostPort(endpoint_)) {
    return errors::NewUserFacingError(
        "The endpoint {} is not valid. Please specify it as <host>:<port>, where <host> is a "
        "host name, an IPv4 address or an IPv6 address in brackets and <port> is a number "
        "from 1 to 65535, for example \"{}\".",
        text::Quote(endpoint_), defaultLocalEndpoint);
  }
  // The local service takes no credentials: its connections never touch the refresh-token file.
  if (!use_cloud_endpoint_) return client::Dial(ToGRPCClientOpts(nullptr));
  // The Result is cached whether it succeeded or failed, so a missing refresh token yields the
  // same error on every later connection of the run, even after the file appears.
  if (!tokens_) {
    tokens_ =
        auth::TokenSourceFromWellKnownLocation(*io_, oauth_config_, timeout_, DefaultUserAgent);
  }
  // A reference into the cached optional; it stays valid because tokens_ is never reset.
  const Result<std::shared_ptr<auth::TokenSource>>& tokens = *tokens_;
  if (!tokens.ok()) return tokens.error();
  return client::Dial(ToGRPCClientOpts(*tokens));
}

// Output errors are written straight to the error stream, bypassing the logger, whose output could
// not be written.
void ReportUnwrittenOutput(Io& io, const std::string& why) {
  *io.err << fmt::format("Failed to write to log, {}\n", why) << std::flush;
}

void HideCloudGlobalOption(cli::Command& cmd) {
  auto previous = cmd.HelpFunc();
  // The wrapper runs before the previous help function, so --cloud is marked hidden on the command
  // being helped just before its page is drawn. If the command has no such flag, Lookup gives null
  // and nothing changes.
  cmd.SetHelpFunc([previous](cli::Command& helped, const std::vector<std::string>& args) {
    if (cli::Flag* cloud = helped.Flags().Lookup("cloud")) cloud->hidden = true;
    previous(helped, args);
  });
}

}  // namespace nimbo::globalopts
