#include "log/programmatic_logger.h"

#include <google/protobuf/message.h>

#include <utility>

#include "errors/user_facing_error.h"
#include "log/programmatic_formatter.h"
#include "log/proto_json.h"
#include "log/two_stream_logger.h"

namespace nimbo::log {
namespace {

constexpr char kNilValue[] = "nil value passed to JSON logger";

class ProgrammaticJsonLogger final : public TwoStreamLogger {
 public:
  ProgrammaticJsonLogger(Level level, std::ostream& out, std::ostream& err, Clock now)
      : TwoStreamLogger(level, out, err, FormatProgrammatic, std::move(now)) {}

  void GuaranteedOutput(const CustomGuaranteedMessage* message) override {
    if (message == nullptr) return HandleLoggingError(Error::New(kNilValue));
    stdout_.Log(Level::kInfo, message->JSON(), /*is_json=*/true);
  }

  void GuaranteedOutputProto(const google::protobuf::Message* message) override {
    if (message == nullptr) return HandleLoggingError(Error::New(kNilValue));
    std::string json;
    if (Error error = ProtoToJson(*message, &json)) return HandleLoggingError(error);
    stdout_.Log(Level::kInfo, std::move(json), /*is_json=*/true);
  }

  bool IsHumanFriendly() const override { return false; }

  void UserFacingError(const errors::UserFacingError* error) override {
    if (error == nullptr) return HandleLoggingError(Error::New(kNilValue));
    stdout_.Log(Level::kError, error->JSON(), /*is_json=*/true);
  }

 protected:
  void LogText(TextKind kind, std::string text) override {
    switch (kind) {
      case TextKind::kDebug:
        return stderr_.Log(Level::kDebug, std::move(text));
      case TextKind::kDetailedError:
        return stderr_.Log(Level::kError, std::move(text));
      case TextKind::kInfo:
        // Scripts read standard output for results only.
        return stderr_.Log(Level::kDebug, std::move(text));
      case TextKind::kTrace:
        return stderr_.Log(Level::kTrace, std::move(text));
      case TextKind::kWarn:
        return stderr_.Log(Level::kWarn, std::move(text));
    }
  }
};

}  // namespace

std::unique_ptr<Logger> NewProgrammaticJSONLogger(Level level, Io& io) {
  return std::make_unique<ProgrammaticJsonLogger>(level, *io.out, *io.err, io.now);
}

std::unique_ptr<Logger> NewProgrammaticJSONLoggerWithWriters(Level level, std::ostream& out,
                                                             std::ostream& err, Clock now) {
  return std::make_unique<ProgrammaticJsonLogger>(level, out, err, std::move(now));
}

}  // namespace nimbo::log
