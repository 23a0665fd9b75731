#pragma once

#include <string>

namespace nimbo::testing {

// A human-friendly line as the tool writes it at each level: the text in its level's colour,
// then a line break.
std::string Red(const std::string& text);     // error
std::string Yellow(const std::string& text);  // warning
std::string White(const std::string& text);   // info

// JSON lines with every entry time (`"timestamp":"2026-01-02T03:04:05Z"`) replaced by
// `"timestamp":"T"`, so whole outputs compare byte for byte.
std::string MaskTimestamps(const std::string& text);

}  // namespace nimbo::testing
