#pragma once

#include <google/protobuf/message.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo::emulator {

// Client input that an answer quotes back is cut to this many characters, so that an answer to
// a huge id or page token stays a short status message.
inline constexpr std::size_t kMaxEchoedChars = 64;

// `text` as an answer may quote it: whole up to kMaxEchoedChars characters, else its first
// kMaxEchoedChars characters and "…". Characters are UTF-8 code points (a bad byte counts as
// one) and are never split.
std::string Abridge(std::string_view text);

// Abridges every text (not bytes) field of the message and of the messages inside it, in place.
void AbridgeTexts(google::protobuf::Message* message);

}  // namespace nimbo::emulator
