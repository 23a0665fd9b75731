#pragma once

#include <string>

namespace nimbo::testing {

// The file's bytes, unchanged. When it cannot be read the test fails with the reason
// ("open <path>: no such file or directory") and the result is empty.
std::string ReadFileOrFail(const std::string& path);

// The source tree the tests were built from (golden files, examples, docs).
std::string SourceDir();

}  // namespace nimbo::testing
