#include "support/files.h"

#include <gtest/gtest.h>

#include "base/file_read.h"

namespace nimbo::testing {

std::string ReadFileOrFail(const std::string& path) {
  auto [content, err] = ReadWholeFile(path);
  if (err) {
    ADD_FAILURE() << err.text();
    return "";
  }
  return content;
}

std::string SourceDir() { return NIMBO_SOURCE_TREE; }

}  // namespace nimbo::testing
