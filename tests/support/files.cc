#include "support/files.h"

#include <gtest/gtest.h>

#include "base/file_read.h"

namespace nimbo::testing {

std::string ReadFileOrFail(const std::string& path) {
  Result<std::string> content = ReadWholeFile(path);
  if (!content.ok()) {
    ADD_FAILURE() << content.error().text();
    return "";
  }
  return *std::move(content);
}

std::string SourceDir() { return NIMBO_SOURCE_TREE; }

}  // namespace nimbo::testing
