/*
 * Implements Logger over two StreamLoggers, one for standard output and one for standard error,
 * both reporting their own failures on standard error. Results and user-facing errors go to
 * standard output, as JSON or text depending on the mode, and LogText routes other text by its
 * kind. Absent or unrenderable values go to the marshal-error handler, or end the process when no
 * handler is set. Once enabled, one status line is shared by both loggers.
 */
#include "log/two_stream_logger.h"

#include <fmt/format.h>
#include <google/protobuf/message.h>

#include <cstdlib>
#include <ostream>
#include <utility>

#include "errors/user_facing_error.h"
#include "log/proto_json.h"

namespace nimbo::log {

TwoStreamLogger::TwoStreamLogger(OutputMode mode, Level level, std::ostream& out, std::ostream& err,
                                 Formatter formatter, Clock now)
    : mode_(mode),
      stdout_(out, err, formatter, level, now),
      stderr_(err, err, formatter, level, now),
      err_(err) {}

// Both loggers get the same StatusLine, drawn on err_, and status_ keeps ownership of it.
void TwoStreamLogger::EnableStatusLine(bool colour, StatusLine::Columns columns) {
  status_ = std::make_unique<StatusLine>(err_, colour, std::move(columns));
  stdout_.SetStatusLine(status_.get());
  stderr_.SetStatusLine(status_.get());
}

void TwoStreamLogger::GuaranteedOutput(const CustomGuaranteedMessage* message) {
  if (message == nullptr) return HandleLoggingError(Error::New(NilValueText()));
  WriteResult(Level::kInfo, mode_ == OutputMode::kJson ? message->JSON() : message->String());
}

void TwoStreamLogger::GuaranteedOutputProto(const google::protobuf::Message* message) {
  if (message == nullptr) return HandleLoggingError(Error::New(NilValueText()));
  // Human mode indents the JSON for reading, and JSON mode keeps the form ProtoToJson produces.
  Result<std::string> json =
      mode_ == OutputMode::kJson ? ProtoToJson(*message) : ProtoToIndentedJson(*message);
  if (!json.ok()) return HandleLoggingError(json.error());
  WriteResult(Level::kInfo, std::move(*json));
}

void TwoStreamLogger::UserFacingError(const errors::UserFacingError* error) {
  if (error == nullptr) return HandleLoggingError(Error::New(NilValueText()));
  // Written to standard output like any result, at error level.
  WriteResult(Level::kError, mode_ == OutputMode::kJson ? error->JSON() : error->String());
}

void TwoStreamLogger::LogText(TextKind kind, std::string text) {
  switch (kind) {
    case TextKind::kDebug:
      return stderr_.Log(Level::kDebug, std::move(text));
    case TextKind::kDetailedError:
      return stderr_.Log(Level::kError, std::move(text));
    case TextKind::kInfo:
      // JSON mode keeps standard output for results, so info text moves to standard error at debug
      // level and appears only when the threshold admits debug.
      if (mode_ == OutputMode::kJson) return stderr_.Log(Level::kDebug, std::move(text));
      return stdout_.Log(Level::kInfo, std::move(text));
    case TextKind::kTrace:
      return stderr_.Log(Level::kTrace, std::move(text));
    case TextKind::kWarn:
      return stderr_.Log(Level::kWarn, std::move(text));
  }
}

void TwoStreamLogger::SetMarshallErrorHandler(std::function<void(const Error&)> handler) {
  error_handler_ = std::move(handler);
}

const char* TwoStreamLogger::NilValueText() const {
  return mode_ == OutputMode::kJson ? "nil value passed to JSON logger"
                                    : "nil value passed to logger";
}

void TwoStreamLogger::WriteResult(Level level, std::string text) {
  stdout_.Log(level, std::move(text), /*is_json=*/mode_ == OutputMode::kJson);
}

void TwoStreamLogger::HandleLoggingError(const Error& error) {
  if (error_handler_) {
    error_handler_(error);
    return;
  }
  // Flushed first, because abort runs no stream cleanup.
  err_ << fmt::format("Internal error: {}\n", error) << std::flush;
  std::abort();
}

}  // namespace nimbo::log
