#include "log/human_logger.h"

#include <google/protobuf/message.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "errors/user_facing_error.h"
#include "log/human_formatter.h"
#include "log/proto_json.h"
#include "log/two_stream_logger.h"

namespace nimbo::log {
namespace {

constexpr char kNilValue[] = "nil value passed to logger";

class HumanFriendlyLogger final : public TwoStreamLogger {
 public:
  HumanFriendlyLogger(Level level, std::ostream& out, std::ostream& err, Formatter formatter,
                      Clock now)
      : TwoStreamLogger(level, out, err, formatter, std::move(now)) {}

  using TwoStreamLogger::EnableStatusLine;

  void GuaranteedOutput(const CustomGuaranteedMessage* message) override {
    if (message == nullptr) return HandleLoggingError(Error::New(kNilValue));
    stdout_.Log(Level::kInfo, message->String());
  }

  void GuaranteedOutputProto(const google::protobuf::Message* message) override {
    if (message == nullptr) return HandleLoggingError(Error::New(kNilValue));
    std::string json;
    if (Error error = ProtoToIndentedJson(*message, &json)) return HandleLoggingError(error);
    stdout_.Log(Level::kInfo, std::move(json));
  }

  bool IsHumanFriendly() const override { return true; }

  void UserFacingError(const errors::UserFacingError* error) override {
    if (error == nullptr) return HandleLoggingError(Error::New(kNilValue));
    stdout_.Log(Level::kError, error->String());
  }

 protected:
  void LogText(TextKind kind, std::string text) override {
    switch (kind) {
      case TextKind::kDebug:
        return stderr_.Log(Level::kDebug, std::move(text));
      case TextKind::kDetailedError:
        return stderr_.Log(Level::kError, std::move(text));
      case TextKind::kInfo:
        return stdout_.Log(Level::kInfo, std::move(text));
      case TextKind::kTrace:
        return stderr_.Log(Level::kTrace, std::move(text));
      case TextKind::kWarn:
        return stderr_.Log(Level::kWarn, std::move(text));
    }
  }
};

// The user asks for no colour by setting NO_COLOR to any non-empty value (no-color.org). An Io
// without an environment, as some tests build, has none.
bool NoColourRequested(const Io& io) {
  if (!io.getenv) return false;
  const std::optional<std::string> value = io.getenv("NO_COLOR");
  return value.has_value() && !value->empty();
}

}  // namespace

std::unique_ptr<Logger> NewHumanFriendlyLogger(Level level, Io& io) {
  const bool colour = !NoColourRequested(io);
  auto logger = std::make_unique<HumanFriendlyLogger>(
      level, *io.out, *io.err, colour ? FormatHuman : FormatHumanWithoutColour, io.now);
  // A status is information: not at the quieter levels.
  if (io.err_is_terminal && level >= Level::kInfo) logger->EnableStatusLine(colour, io.err_columns);
  return logger;
}

std::unique_ptr<Logger> NewHumanFriendlyLoggerWithWriters(Level level, std::ostream& out,
                                                          std::ostream& err) {
  return std::make_unique<HumanFriendlyLogger>(level, out, err, FormatHuman,
                                               std::chrono::system_clock::now);
}

}  // namespace nimbo::log
