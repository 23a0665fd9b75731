#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo::testing {

// The file's bytes, unchanged. When it cannot be read the test fails with the reason
// ("open <path>: no such file or directory") and the result is empty.
std::string ReadFileOrFail(const std::string& path);

// A path from its UTF-8 text, and back: on Windows the standard library reads a narrow string in
// another encoding, whatever the program's code page.
std::filesystem::path Utf8Path(std::string_view utf8);
std::string Utf8Text(const std::filesystem::path& path);

// The names of the entries of folder `dir`, sorted by bytes.
std::vector<std::string> FileNamesIn(const std::string& dir);

// The source tree the tests were built from (golden files, examples, docs).
std::string SourceDir();

}  // namespace nimbo::testing
