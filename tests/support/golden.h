#pragma once

#include <string>

namespace nimbo::testing {

// Compares text with the file at `path` in the source tree; with UPDATE_GOLDEN=1 in the
// environment it rewrites the file instead. Returns an empty string on a match, else a
// description of the difference.
std::string CompareWithSourceFile(const std::string& path, const std::string& actual);

// CompareWithSourceFile for tests/golden/<name>.
std::string CompareGolden(const std::string& name, const std::string& actual);

}  // namespace nimbo::testing
